// What a person sees first of a venue, through `qxmap render` (the public map view once the first view has
// settled): the venue's outline across most of the window, its main axis across the screen, whatever the
// window's shape. The venues are built by the builder's program from descriptions written here.
#include "QxmapRun.h"
#include "support/EglDevice.h"
#include "support/ImageCompare.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/VenueExtent.h"

#include "platform/drawing/Image.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

struct WindowShape
{
    int mWidth;
    int mHeight;
    const char* mName;
};

constexpr WindowShape scStartShapes[] = {{800, 800, "square"}, {1600, 1200, "landscape"}, {390, 844, "portrait"}};

// The rows of the search bar over the map (10 points down, 44 high, at scale 1), left out of the measures of
// what the map draws.
constexpr int scSearchBarRows = 64;
// The rows of the building and floor selector's pill under the map (its top 74 points above the bottom, at
// scale 1), left out likewise: it names the building and floor, so its width follows the text.
constexpr int scSelectorRows = 74;

// Channels off by more than this count as a different pixel, and this share of the pixels may differ: the
// software rasteriser's rounding moves edges by a pixel between builds.
constexpr int scStartViewThreshold = 8;
constexpr double scStartViewFraction = 0.01;

// A building of three floors 80 m by 20 m with a room at each end, its long side `degrees` from east
// (counter-clockwise); no site, so the first view is the building's floor view.
json longBlock(double degrees)
{
    const double angle = degrees * M_PI / 180.0, c = std::cos(angle), s = std::sin(angle);
    const auto ring = [&](double x0, double y0, double x1, double y1) {
        json points = json::array();
        for (const auto& [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})
            points.push_back({x * c - y * s, x * s + y * c});
        return json::array({points});
    };
    json floors = json::array();
    for (int level = 0; level < 3; ++level) {
        const std::string n = std::to_string(level);
        floors.push_back(
            {{"id", "block-" + n},
             {"name", "Level " + n},
             {"elevation", 4.0 * level},
             {"color", "#e9e6df"},
             {"outline", ring(-40, -10, 40, 10)},
             {"areas",
              json::array(
                  {{{"name", "West Hall " + n}, {"color", "#c0a080"}, {"polygon", ring(-38, -8, -10, 8)}},
                   {{"name", "East Hall " + n}, {"color", "#80a0c0"}, {"polygon", ring(10, -8, 38, 8)}}})}});
    }
    return {{"name", "Long Block"},
            {"anchor", {{"latitude", 48.137}, {"longitude", 11.575}}},
            {"buildings", json::array({{{"id", "block"}, {"name", "Block"}, {"floors", floors}}})}};
}

// The bundle's folder of the venue, built by the builder's program into `dir`: "<name>/<folder>".
std::string buildStartVenue(const json& description, const TempDir& dir, const std::string& name,
                            const std::string& folder = "config")
{
    const std::string path = dir.file(name + ".json");
    std::ofstream(path) << description.dump(1);
    const std::string config = dir.file(name + "/" + folder);
    const int status = std::system((std::string(QX_VENUE_BUILDER) + " " + path + " " + config + " > " +
                                    dir.file(name + "-builder.txt") + " 2>&1")
                                       .c_str());
    EXPECT_EQ(status, 0) << readFile(dir.file(name + "-builder.txt"));
    return config;
}

platform::Image renderStartView(const std::string& options, const TempDir& dir, const std::string& name)
{
    const QxmapRun run = runQxmap("render " + options + " --out " + dir.file(name + ".png"), dir, "timeout 100 ");
    EXPECT_EQ(run.status, 0) << run.errors;
    platform::Image picture;
    platform::Error error;
    EXPECT_TRUE(platform::readPng(dir.file(name + ".png"), picture, &error)) << error.mReason;
    return picture;
}

// Degrees from the screen's horizontal, in (-90, 90], of the principal axis of the venue's pixels (those
// other than sky) between `top` and `bottom` rows: a block drawn across the screen gives about 0.
double drawnAxis(const platform::Image& picture, int top, int bottom)
{
    double n = 0.0, sx = 0.0, sy = 0.0, sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < picture.mWidth; ++x)
            if (!isSky(picture.pixel(x, y))) {
                n += 1.0;
                sx += x, sy += y;
                sxx += double(x) * x, syy += double(y) * y, sxy += double(x) * y;
            }
    if (n == 0.0)
        return NAN;
    const double mxx = sxx / n - (sx / n) * (sx / n), myy = syy / n - (sy / n) * (sy / n),
                 mxy = sxy / n - (sx / n) * (sy / n);
    // Rows run down the picture: the angle is turned to the usual counter-clockwise sense.
    return -0.5 * std::atan2(2.0 * mxy, mxx - myy) * 180.0 / M_PI;
}

void expectStartFramed(const platform::Image& picture, int top, int bottom, const std::string& what)
{
    const Extent extent = venueExtent(picture, top, bottom);
    EXPECT_TRUE(extent.mWidth >= 0.6 || extent.mHeight >= 0.6)
        << what << ": the venue spans " << extent.mWidth * 100 << " % of the width and " << extent.mHeight * 100
        << " % of the height";
}

void expectStartPicture(const platform::Image& picture, const std::string& name)
{
    platform::Image expected;
    platform::Error error;
    EXPECT_TRUE(platform::readPng(testDataPath("framing/" + name + ".png"), expected, &error)) << error.mReason;
    EXPECT_TRUE(matchesPicture(picture, expected, scStartViewThreshold, scStartViewFraction, name));
}

} // namespace

// A block slanted by 30 degrees and one running north-south are both drawn with their long side across the
// screen, over at least 60 % of the picture's width or height, in a square, a landscape and a portrait
// window (the search bar over it left out); the slanted block's pictures are the expected ones.
TEST(QxmapStartView, ALongVenueLiesAcrossEveryWindowShape)
{
    REQUIRE_EGL_DEVICE();
    TempDir dir;
    for (const double degrees : {30.0, 90.0}) {
        const std::string venue = degrees == 30.0 ? "slanted" : "north-south";
        const std::string config = buildStartVenue(longBlock(degrees), dir, venue);
        for (const WindowShape& shape : scStartShapes) {
            const std::string name = venue + "-" + shape.mName;
            const platform::Image picture =
                renderStartView("--bundle " + config + " --size " + std::to_string(shape.mWidth) + "x" +
                                    std::to_string(shape.mHeight),
                                dir, name);
            ASSERT_EQ(picture.mWidth, shape.mWidth) << name;
            expectStartFramed(picture, scSearchBarRows, picture.mHeight - scSelectorRows, name);
            EXPECT_NEAR(drawnAxis(picture, scSearchBarRows, picture.mHeight - scSelectorRows), 0.0, 3.0) << name;
            if (degrees == 30.0)
                expectStartPicture(picture, "start-" + name);
        }
    }
}

// The sample venue's first view, its site across the window, in the three shapes; the logo badge (at most
// 110 pixels down) and the copyright line (40 up) are left out of the measure.
TEST(QxmapStartView, TheSampleVenueFillsEveryWindowShape)
{
    REQUIRE_EGL_DEVICE();
    TempDir dir;
    for (const WindowShape& shape : scStartShapes) {
        const std::string name = std::string("sample-") + shape.mName;
        const platform::Image picture = renderStartView(
            "--size " + std::to_string(shape.mWidth) + "x" + std::to_string(shape.mHeight), dir, name);
        ASSERT_EQ(picture.mWidth, shape.mWidth) << name;
        expectStartFramed(picture, 110, picture.mHeight - 40, name);
        expectStartPicture(picture, "start-" + name);
    }
}

// The configuration's start camera, which the engine draws before any fit (an application of the engine
// alone keeps it): the slanted block lies across the window and whole inside it, at the engine's reference
// window for its field of view (400 x 400 pixels) and in larger landscape and portrait windows, whose width
// spans the same angle.
TEST(QxmapStartView, TheEnginesStartCameraHoldsTheVenueAcrossEveryWindow)
{
    REQUIRE_EGL_DEVICE();
    TempDir dir;
    const std::string config = buildStartVenue(longBlock(30.0), dir, "slanted");
    for (const WindowShape& shape : {WindowShape{400, 400, "reference"}, WindowShape{1024, 768, "landscape"},
                                     WindowShape{1600, 1200, "large"}, WindowShape{390, 844, "portrait"}}) {
        const std::string name = std::string("engine-") + shape.mName;
        const platform::Image picture =
            renderStartView("--engine-only --bundle " + config + " --size " + std::to_string(shape.mWidth) + "x" +
                                std::to_string(shape.mHeight),
                            dir, name);
        ASSERT_EQ(picture.mWidth, shape.mWidth) << name;
        expectStartFramed(picture, 0, picture.mHeight, name);
        EXPECT_NEAR(drawnAxis(picture, 0, picture.mHeight), 0.0, 3.0) << name;
        // Whole: sky all around the border.
        int drawnOnBorder = 0;
        for (int x = 0; x < picture.mWidth; ++x)
            for (int y : {0, picture.mHeight - 1})
                drawnOnBorder += isSky(picture.pixel(x, y)) ? 0 : 1;
        for (int y = 0; y < picture.mHeight; ++y)
            for (int x : {0, picture.mWidth - 1})
                drawnOnBorder += isSky(picture.pixel(x, y)) ? 0 : 1;
        EXPECT_EQ(drawnOnBorder, 0) << name;
    }
}

// A bundle is the folder the builder writes, whatever its name: the map view and the engine alone both load
// it whole, its database included, and draw it.
TEST(QxmapStartView, ABundleBuiltIntoAFolderOfAnyNameLoadsWhole)
{
    REQUIRE_EGL_DEVICE();
    TempDir dir;
    const std::string bundle = buildStartVenue(longBlock(30.0), dir, "slanted", "my-venue");
    for (const char* engineOnly : {"", "--engine-only "}) {
        const QxmapRun run = runQxmap(std::string("render ") + engineOnly + "--bundle " + bundle +
                                          " --size 400x300 --out " + dir.file("picture.png"),
                                      dir, "timeout 100 ");
        EXPECT_EQ(run.status, 0) << engineOnly << run.errors;
        EXPECT_EQ(run.errors.find("did not load"), std::string::npos) << engineOnly << run.errors;
        platform::Image picture;
        platform::Error error;
        ASSERT_TRUE(platform::readPng(dir.file("picture.png"), picture, &error)) << engineOnly << error.mReason;
        expectStartFramed(picture, 0, picture.mHeight, std::string("my-venue ") + engineOnly);
    }
}
