#include "application/QxEngineContextImpl.h"
#include "application/QxRenderOptions.h"
#include "application/QxViewer.h"
#include "manipulators/QxManipulator.h"
#include "manipulators/QxManipulatorSet.h"
#include "map/QxMapModeHandler.h"
#include "renderstates/QxFogState.h"
#include "renderstates/QxLightingState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Logs "<name>+" on activate and "<name>-" on deactivate.
class LoggingManipulator : public QxManipulator
{
public:
    LoggingManipulator(std::string name, std::vector<std::string>& log) : mName(std::move(name)), mLog(log) {}
    std::string getName() const override { return mName; }
    void configure(QxEngine::QxSceneHost*) override {}
    void activate() override { mLog.push_back(mName + "+"); }
    void deactivate() override { mLog.push_back(mName + "-"); }

private:
    std::string mName;
    std::vector<std::string>& mLog;
};

constexpr int mscNone = -1;
constexpr int mscCustom = -2;

} // namespace

TEST(MapMode, ActivationLeavesFogAndLightingOffAndManipulatorZeroCurrentFromAnyState)
{
    struct Case
    {
        const char* what;
        bool fogSwitch;
        bool fogState; // the state's own flag, which may disagree with the switch
        bool lightingSwitch;
        bool lightingState;
        int current; // a slot, mscNone or mscCustom
        std::vector<std::string> expectedLog;
    };
    const Case cases[] = {
        {"fresh engine", false, false, false, false, mscNone, {"zero+"}},
        {"everything on, another manipulator", true, true, true, true, 3, {"three-", "zero+"}},
        {"switches off but states on", false, true, false, true, 3, {"three-", "zero+"}},
        {"switches on but states off", true, false, true, false, mscNone, {"zero+"}},
        {"fog only", true, true, false, false, mscNone, {"zero+"}},
        {"lighting only", false, false, true, true, mscNone, {"zero+"}},
        {"already in map mode: manipulator 0 is not restarted", false, false, false, false, 0, {}},
        {"an empty slot is current", true, true, true, true, 5, {"zero+"}},
        {"a custom manipulator is current", true, true, true, true, mscCustom, {"zero+"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        QxEngine::QxEngineContextImpl context;
        QxEngine::QxViewer& viewer = *context.getViewer();
        QxManipulatorSet& manipulators = context.getManipulatorSet();
        manipulators.setManipulator(0, new LoggingManipulator("zero", log));
        manipulators.setManipulator(3, new LoggingManipulator("three", log));
        LoggingManipulator custom("custom", log);
        if (c.current == mscCustom)
            manipulators.setCustomManipulator(&custom);
        else if (c.current != mscNone)
            manipulators.setCurrentManipulator(unsigned(c.current));
        viewer.setFogEnabled(c.fogSwitch);
        viewer.getRenderOptions()->getFogState()->setEnabled(c.fogState);
        viewer.setLightingEnabled(c.lightingSwitch);
        viewer.getLightingState()->setEnabled(c.lightingState);
        log.clear();

        QxMapModeHandler mode(&context);
        mode.activate(nullptr);

        EXPECT_FALSE(viewer.getRenderOptions()->isFogEnabled()) << c.what;
        EXPECT_FALSE(viewer.getRenderOptions()->getFogState()->isEnabled()) << c.what;
        EXPECT_FALSE(viewer.getRenderOptions()->isLightingEnabled()) << c.what;
        EXPECT_FALSE(viewer.getLightingState()->isEnabled()) << c.what;
        EXPECT_EQ(manipulators.getCurrentIndex(), 0u) << c.what;
        ASSERT_NE(manipulators.getCurrentManipulator(), nullptr) << c.what;
        EXPECT_EQ(manipulators.getCurrentManipulator()->getName(), "zero") << c.what;
        EXPECT_EQ(log, c.expectedLog) << c.what;
    }
}

TEST(MapMode, OnlyActivationActsAndAHandlerWithoutContextDoesNothing)
{
    std::vector<std::string> log;
    QxEngine::QxEngineContextImpl context;
    QxEngine::QxViewer& viewer = *context.getViewer();
    context.getManipulatorSet().setManipulator(2, new LoggingManipulator("two", log));
    context.getManipulatorSet().setCurrentManipulator(2);
    viewer.setFogEnabled(true);
    viewer.setLightingEnabled(true);
    log.clear();

    QxMapModeHandler mode(&context);
    QxEngine::QxModeHandler& asMode = mode;
    EXPECT_EQ(asMode.getEngineContext(), &context);
    asMode.deactivate();
    asMode.preRender();
    EXPECT_TRUE(viewer.getRenderOptions()->isFogEnabled());
    EXPECT_TRUE(viewer.getRenderOptions()->isLightingEnabled());
    EXPECT_EQ(context.getManipulatorSet().getCurrentIndex(), 2u);
    EXPECT_TRUE(log.empty());

    QxMapModeHandler detached(nullptr);
    detached.activate(nullptr);
    detached.deactivate();
    detached.preRender();
}
