#include "support/TestEngine.h"

#include "camera/QxManipulator.h"
#include "camera/QxManipulatorSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Logs "<name>+" on activate, "<name>-" on deactivate and "<name>?" on configure.
class LoggingManipulator : public QxManipulator
{
public:
    LoggingManipulator(std::string name, std::vector<std::string>& log) : mName(std::move(name)), mLog(log) {}
    std::string getName() const override { return mName; }
    void configure(QxEngine::QxSceneHost*) override { mLog.push_back(mName + "?"); }
    void activate() override { mLog.push_back(mName + "+"); }
    void deactivate() override { mLog.push_back(mName + "-"); }

private:
    std::string mName;
    std::vector<std::string>& mLog;
};

} // namespace

TEST(ManipulatorSet, SwitchesBetweenManipulatorsOnlyWhenTheCurrentOneChanges)
{
    std::vector<std::string> log;
    QxManipulatorSet set;
    set.setManipulator(0, new LoggingManipulator("zero", log));
    set.setManipulator(1, new LoggingManipulator("one", log));
    set.setManipulator(7, new LoggingManipulator("seven", log));
    LoggingManipulator custom("custom", log);
    struct Step
    {
        const char* what;
        int index; // -1: make the custom manipulator current
        std::vector<std::string> expectedLog;
        unsigned expectedIndex;
        const char* expectedCurrent; // "" for none
    };
    const Step steps[] = {
        {"none is current at first: nothing to deactivate", 1, {"one+"}, 1, "one"},
        {"the current index again changes nothing", 1, {}, 1, "one"},
        {"another slot: the current one is deactivated first", 0, {"one-", "zero+"}, 0, "zero"},
        {"indices above 6 are ignored", 7, {}, 0, "zero"},
        {"an empty slot leaves none current", 3, {"zero-"}, 3, ""},
        {"a custom manipulator", -1, {"custom+"}, 8, "custom"},
        {"a custom manipulator stays active when a slot takes over", 1, {"one+"}, 1, "one"},
    };
    for (const Step& step : steps) {
        log.clear();
        if (step.index < 0)
            set.setCustomManipulator(&custom);
        else
            set.setCurrentManipulator(static_cast<unsigned>(step.index));
        EXPECT_EQ(log, step.expectedLog) << step.what;
        EXPECT_EQ(set.getCurrentIndex(), step.expectedIndex) << step.what;
        QxManipulator* current = set.getCurrentManipulator();
        EXPECT_EQ(current ? current->getName() : "", step.expectedCurrent) << step.what;
    }
    EXPECT_EQ(set.getManipulator(7), nullptr);
    EXPECT_EQ(set.getManipulator(0)->getName(), "zero");
}

TEST(ManipulatorSet, EveryManipulatorReadsItsSettingsWhenADatasetIsSetUp)
{
    TestEngine engine(datasetsXml({{"venue", {"ground"}}}));
    std::vector<std::string> log;
    QxManipulatorSet& set = engine.context().getManipulatorSet();
    set.setManipulator(2, new LoggingManipulator("two", log));
    set.setManipulator(5, new LoggingManipulator("five", log));
    set.setCurrentManipulator(5);
    EXPECT_EQ(engine.context().getManipulatorManager()->getCurrentManipulator()->getName(), "five");
    log.clear();
    ASSERT_EQ(engine.viewer().loadDataset(0), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"two?", "five?"}));
}
