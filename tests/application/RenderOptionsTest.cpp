/*
 * Checks that the switches and fog values of the render options reach the state objects behind
 * them, and what a reset leaves alone. One options object goes through the whole test, so the
 * checks after the reset rely on everything switched on before it.
 */
#include "application/QxRenderOptions.h"
#include "renderstates/QxFogState.h"
#include "renderstates/QxLightingState.h"
#include "renderstates/QxWireState.h"

#include <gtest/gtest.h>

using QxEngine::QxRenderOptions;

TEST(RenderOptions, SwitchesSetTheirStatesAndAResetTurnsFogAndLightingOff)
{
    QxRenderOptions options;
    options.setWireframe(true);
    // Wireframe goes on, off and on again, so the toggle is seen working from both values.
    options.toggleWireframe();
    EXPECT_FALSE(options.getWireState()->isEnabled());
    options.toggleWireframe();
    EXPECT_TRUE(options.getWireState()->isEnabled());

    options.setFogEnabled(true);
    options.setLightingEnabled(true);
    EXPECT_TRUE(options.isFogEnabled());
    EXPECT_TRUE(options.getFogState()->isEnabled());
    EXPECT_TRUE(options.isLightingEnabled());
    EXPECT_TRUE(options.getLightingState()->isEnabled());
    options.setFogStart(10.0f);
    options.setFogEnd(200.0f);
    options.setFogDensity(0.25f);
    EXPECT_EQ(options.getFogState()->getStart(), 10.0f);
    EXPECT_EQ(options.getFogState()->getEnd(), 200.0f);
    EXPECT_EQ(options.getFogState()->getDensity(), 0.25f);

    // The lighting state keeps its own flag: only the switch goes off.
    options.reset();
    EXPECT_FALSE(options.isFogEnabled());
    EXPECT_FALSE(options.getFogState()->isEnabled());
    EXPECT_FALSE(options.isLightingEnabled());
    EXPECT_TRUE(options.getLightingState()->isEnabled());
    // Wireframe, left on by the second toggle, outlives the reset.
    EXPECT_TRUE(options.getWireState()->isEnabled());
}
