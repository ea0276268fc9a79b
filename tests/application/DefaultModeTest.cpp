/*
 * Drives a default mode by hand: activation is checked through the manipulator set and render
 * options, then the fog range through several camera heights.
 */
#include "support/TestEngine.h"

#include "application/QxDefaultMode.h"
#include "application/QxRenderOptions.h"
#include "camera/ManipulatorTestSupport.h"
#include "manipulators/QxManipulatorSet.h"
#include "renderstates/QxFogState.h"

#include <gtest/gtest.h>

TEST(DefaultMode, TurnsOnFogAndLightingSelectsTheFirstManipulatorAndFadesFurtherFromHigher)
{
    TestEngine engine(datasetsXml({{"venue", {"ground"}}}));
    QxManipulatorSet& set = engine.context().getManipulatorSet();
    set.setManipulator(1, new RecordingManipulator("first person"));
    // The test never registers this instance with a mode manager, so it calls activate and
    // preRender itself.
    QxEngine::QxDefaultMode mode(&engine.context());
    QxEngine::QxRenderOptions& options = *engine.viewer().getRenderOptions();

    mode.activate(nullptr);
    EXPECT_EQ(set.getCurrentIndex(), 1u);
    EXPECT_TRUE(options.isFogEnabled());
    EXPECT_TRUE(options.isLightingEnabled());
    EXPECT_FLOAT_EQ(options.getFogState()->getDensity(), 0.00025f);

    struct Case
    {
        float height;
        float fogEnd;
    };
    // The ends fit 800 + 4 * height, capped at 1600: 100 gives 1200, 200 just reaches the cap,
    // 1000 stays there, -100 gives 400.
    const Case cases[] = {
        {0.0f, 800.0f}, {100.0f, 1200.0f}, {200.0f, 1600.0f}, {1000.0f, 1600.0f}, {-100.0f, 400.0f}};
    for (const Case& c : cases) {
        // Only the third coordinate, the height, varies between cases.
        engine.viewer().getCamera()->setPosition(QxVec3f(5, 5, c.height));
        mode.preRender();
        EXPECT_FLOAT_EQ(options.getFogState()->getStart(), 200.0f) << c.height;
        EXPECT_FLOAT_EQ(options.getFogState()->getEnd(), c.fogEnd) << c.height;
    }
}
