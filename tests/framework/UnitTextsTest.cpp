/*
 * Checks the short texts for durations and distances and the shadow that marks a raised view. Both
 * tests run a table of inputs through one call and compare the outcome, with the edge cases kept
 * beside the ordinary values.
 */
#include "framework/ZQRMapView.h"
#include "platform/views/View.h"
#include "sdk/utilities/ZQRUnitFormatter.h"
#include "sdk/views/ZQRElevation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Expected texts are built from the localized unit words, so they do not depend on the language of
// the strings.
std::string word(const char* key)
{
    return ZQRMapView::localizedString(key, "");
}

} // namespace

TEST(UnitFormatter, DurationsAndDistancesRoundUpToShortTexts)
{
    const std::string h = word("Unit.Hours");
    const std::string min = word("Unit.Minutes");
    const std::string m = word("Unit.Meters");
    const std::string km = word("Unit.Kilometers");
    const ZQRUnitFormatter formatter;

    struct Duration
    {
        double seconds;
        std::string text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Minutes round up, at least to 1, and 60 of them become an hour: 3599 s gives 60 min, so "1
    // h". Beyond a day only hours remain: 86401 s gives 25.
    const Duration durations[] = {
        {0.2, "1 " + min},
        {30, "1 " + min},
        {-5, "1 " + min},
        {nan, "1 " + min},
        {60, "1 " + min},
        {61, "2 " + min},
        {3600, "1 " + h},
        {3601, "1 " + h + " 1 " + min},
        {5400, "1 " + h + " 30 " + min},
        {3599, "1 " + h},
        {7199, "2 " + h},
        {86399, "24 " + h},
        {86400, "24 " + h},
        {86401, "25 " + h},
    };
    for (const Duration& d : durations)
        EXPECT_EQ(formatter.stringFromSeconds(d.seconds), d.text) << d.seconds;

    struct Distance
    {
        double meters;
        std::string text;
    };
    // Steps grow with distance: 151 rises to 160, 301 to 350, 1234 to 1.3 km. Below 100 the
    // fraction is dropped.
    const Distance distances[] = {
        {0, "0 " + m},       {99.9, "99 " + m}, {100, "100 " + m},     {151, "160 " + m},  {150, "150 " + m},
        {299.9, "300 " + m}, {301, "350 " + m}, {950, "950 " + m},     {999.5, "1 " + km}, {1000, "1 " + km},
        {1234, "1.3 " + km}, {1901, "2 " + km}, {12345, "12.4 " + km}, {nan, "0 " + m},
    };
    for (const Distance& d : distances)
        EXPECT_EQ(formatter.stringFromMeters(d.meters), d.text) << d.meters;
}

TEST(Elevation, RaisesAViewWithAShadowBelowIt)
{
    struct Case
    {
        float elevation;
        double offset;
        double radius;
    };
    const Case cases[] = {{0.0f, 0.0, 0.0}, {4.0f, 2.0, 4.0}, {1.5f, 0.75, 1.5}, {-2.0f, 0.0, -2.0}};
    for (const Case& c : cases) {
        platform::View view(platform::Rect{{0, 0}, {10, 10}});
        // Turned on first to show that raising the view turns it off; clipping would cut the
        // shadow away.
        view.setClipsToBounds(true);
        EXPECT_EQ(view.getShadowOpacity(), 0.0f);
        ZQRElevation::setElevation(view, c.elevation);
        EXPECT_FALSE(view.getClipsToBounds());
        EXPECT_EQ(view.getShadowOffset(), (platform::Size{0.0, c.offset})) << c.elevation;
        EXPECT_DOUBLE_EQ(view.getShadowRadius(), c.radius);
        EXPECT_EQ(view.getShadowColor(), (platform::Color{0.31, 0.32, 0.31, 1.0}));
        EXPECT_EQ(view.getShadowOpacity(), 0.9f);
    }
}
