/*
 * Checks the conversion between RGB and HSB colours and the colours that change with the light or
 * dark appearance. The HSB tests compare known values, then send a grid of colours there and back,
 * then try hues outside one turn and components that are not finite. The adaptive tests resolve a
 * colour either for the current appearance, which is process-wide, or for one passed in, and use
 * HSB brightness to compare the two variants.
 */
#include "platform/drawing/Color.h"
#include "platform/views/AdaptiveColor.h"
#include "platform/views/Appearance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using platform::AdaptiveColor;
using platform::Appearance;
using platform::Color;

namespace {

// Compares with a small tolerance because the conversions divide and multiply, which can change
// the last bits. `what` names the case in a failure message.
void expectColorNear(const Color& actual, const Color& expected, const std::string& what)
{
    EXPECT_NEAR(actual.red, expected.red, 1e-12) << what;
    EXPECT_NEAR(actual.green, expected.green, 1e-12) << what;
    EXPECT_NEAR(actual.blue, expected.blue, 1e-12) << what;
    EXPECT_NEAR(actual.alpha, expected.alpha, 1e-12) << what;
}

// Resets the appearance however a test ends.
struct LightAppearance
{
    // Setting light here too gives the test a known start, whatever ran before it.
    LightAppearance() { Appearance::setCurrent(Appearance::eLight); }
    ~LightAppearance() { Appearance::setCurrent(Appearance::eLight); }
};

} // namespace

TEST(ColorHSB, KnownColoursHaveTheirHueSaturationAndBrightnessAndConvertBack)
{
    struct Case
    {
        const char* mName;
        Color mColor;
        Color::HSB mHSB;
    };
    // Hue is a fraction of a turn, with red at 0 and the next main colours a sixth apart. For dark
    // green-cyan the largest component is 0.4, which is the brightness; the smallest is 0, so
    // saturation is 1; blue lies halfway up to green, so hue is (2 + 0.5) / 6 = 5/12. Greys, black
    // and white have no spread between components, and their hue and saturation are 0.
    const std::vector<Case> cases = {
        {"red", {1, 0, 0, 1}, {0.0, 1, 1, 1}},
        {"yellow", {1, 1, 0, 1}, {1.0 / 6, 1, 1, 1}},
        {"green", {0, 1, 0, 1}, {2.0 / 6, 1, 1, 1}},
        {"cyan", {0, 1, 1, 1}, {3.0 / 6, 1, 1, 1}},
        {"blue", {0, 0, 1, 1}, {4.0 / 6, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}, {5.0 / 6, 1, 1, 1}},
        // Just below a full turn: the hue stays below 1.
        {"red leaning to magenta", {1, 0, 0.5, 1}, {11.0 / 12, 1, 1, 1}},
        {"half-transparent grey", {0.5, 0.5, 0.5, 0.5}, {0, 0, 0.5, 0.5}},
        {"black", {0, 0, 0, 1}, {0, 0, 0, 1}},
        {"white", {1, 1, 1, 1}, {0, 0, 1, 1}},
        {"dark green-cyan", {0.0, 0.4, 0.2, 1}, {5.0 / 12, 1, 0.4, 1}},
    };
    for (const Case& c : cases) {
        const std::optional<Color::HSB> hsb = c.mColor.getHSB();
        // Stops the test here on an empty result, because the lines below dereference it.
        ASSERT_TRUE(hsb) << c.mName;
        EXPECT_NEAR(hsb->hue, c.mHSB.hue, 1e-12) << c.mName;
        EXPECT_NEAR(hsb->saturation, c.mHSB.saturation, 1e-12) << c.mName;
        EXPECT_NEAR(hsb->brightness, c.mHSB.brightness, 1e-12) << c.mName;
        // Alpha takes no part in the conversion, so it must match exactly.
        EXPECT_EQ(hsb->alpha, c.mHSB.alpha) << c.mName;
        expectColorNear(Color::fromHSB(*hsb), c.mColor, c.mName);
    }
}

TEST(ColorHSB, AnyColourSurvivesTheRoundTripAndHuesWrap)
{
    // The grid takes in greys, where hue is undefined, and colours with two equal components,
    // where the largest is not unique.
    for (double r = 0; r <= 1.0; r += 0.125)
        for (double g = 0; g <= 1.0; g += 0.25)
            for (double b = 0; b <= 1.0; b += 0.2) {
                const Color color{r, g, b, 0.75};
                expectColorNear(Color::fromHSB(*color.getHSB()), color,
                                std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b));
            }
    // Only the fraction of the hue counts: 1.25 is the same as 0.25, and -0.25 the same as 0.75.
    expectColorNear(Color::fromHSB({1.25, 1, 1, 1}), Color::fromHSB({0.25, 1, 1, 1}), "above a turn");
    expectColorNear(Color::fromHSB({-0.25, 1, 1, 1}), Color::fromHSB({0.75, 1, 1, 1}), "below zero");
    expectColorNear(Color::fromHSB({1.0, 1, 1, 1}), {1, 0, 0, 1}, "a full turn is red");
    // A hue that is not a number is taken as 0 instead of spreading into the components.
    expectColorNear(Color::fromHSB({std::nan(""), 1, 1, 1}), {1, 0, 0, 1}, "no hue is red");
}

TEST(ColorHSB, AColourWithAComponentThatIsNoNumberHasNoHSBForm)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // One component that is NaN or infinite, alpha included, is enough for an empty result. The
    // extra parentheses keep the preprocessor from splitting the macro argument at the commas
    // inside the braces.
    EXPECT_FALSE((Color{nan, 0, 0, 1}.getHSB()));
    EXPECT_FALSE((Color{0, inf, 0, 1}.getHSB()));
    EXPECT_FALSE((Color{0, 0, -inf, 1}.getHSB()));
    EXPECT_FALSE((Color{0, 0, 0, nan}.getHSB()));
}

TEST(AdaptiveColor, ResolvesForTheAppearanceOfTheMomentItIsAskedIn)
{
    LightAppearance reset;
    // `kept` is created once, under light, and never rebuilt; the later checks show that it
    // carries both variants and chooses at each call.
    const AdaptiveColor kept = AdaptiveColor::labelColor();
    const Color light = kept.resolvedColor();
    EXPECT_EQ(light, kept.getLight());
    Appearance::setCurrent(Appearance::eDark);
    EXPECT_EQ(kept.resolvedColor(), kept.getDark());
    EXPECT_NE(kept.resolvedColor(), light);
    Appearance::setCurrent(Appearance::eLight);
    EXPECT_EQ(kept.resolvedColor(), light);

    // One value: the same in both.
    const AdaptiveColor fixed(Color{0.2, 0.4, 0.6, 1});
    // Passing an appearance asks for that variant without changing the current one.
    EXPECT_EQ(fixed.resolvedColor(Appearance::eLight), fixed.resolvedColor(Appearance::eDark));
}

TEST(AdaptiveColor, SystemColoursDifferByAppearanceAndKeepTheirRolesContrast)
{
    struct Case
    {
        const char* mName;
        AdaptiveColor mColor;
        // Backgrounds get darker in the dark appearance, texts and accents lighter; the greys may move
        // either way.
        int mDarkerInDark;
    };
    const std::vector<Case> cases = {
        {"systemBackgroundColor", AdaptiveColor::systemBackgroundColor(), 1},
        {"secondarySystemBackgroundColor", AdaptiveColor::secondarySystemBackgroundColor(), 1},
        {"systemGray3Color", AdaptiveColor::systemGray3Color(), 1},
        {"labelColor", AdaptiveColor::labelColor(), -1},
        {"secondaryLabelColor", AdaptiveColor::secondaryLabelColor(), -1},
        {"systemTealColor", AdaptiveColor::systemTealColor(), -1},
        {"systemGrayColor", AdaptiveColor::systemGrayColor(), 0},
    };
    // The dereference needs finite components, as getHSB is empty otherwise. Brightness is the
    // largest component, not perceived luminance.
    const auto brightness = [](const Color& color) { return color.getHSB()->brightness; };
    for (const Case& c : cases) {
        const Color light = c.mColor.resolvedColor(Appearance::eLight);
        const Color dark = c.mColor.resolvedColor(Appearance::eDark);
        EXPECT_NE(light, dark) << c.mName;
        EXPECT_EQ(light.alpha, 1.0) << c.mName;
        EXPECT_EQ(dark.alpha, 1.0) << c.mName;
        // A value of 0 skips the direction check, but the two variants must still differ and be
        // opaque.
        if (c.mDarkerInDark > 0) {
            EXPECT_LT(brightness(dark), brightness(light)) << c.mName;
        } else if (c.mDarkerInDark < 0) {
            EXPECT_GT(brightness(dark), brightness(light)) << c.mName;
        }
    }
    // Labels stay readable on backgrounds in both appearances.
    for (Appearance::Style style : {Appearance::eLight, Appearance::eDark}) {
        const double background = brightness(AdaptiveColor::systemBackgroundColor().resolvedColor(style));
        const double label = brightness(AdaptiveColor::labelColor().resolvedColor(style));
        // The absolute difference is used because the order flips: the background is the brighter
        // one in light, the label in dark.
        EXPECT_GT(std::abs(background - label), 0.7) << style;
    }
}
