// The host program run as a user runs it: `qxmap render` draws the sample venue into a PNG file, with either
// back end (`--renderer gles2|vulkan`), and wrong arguments or bundles end with a message and an exit status,
// never with a picture. The engine's own drawing of a bundle (its start camera, every layer: --engine-only) is
// checked in detail here; what the public map view shows of it, in QxMapViewRenderTest.cpp.
//
// What the picture must show is worked out here from the venue's description and the bundle's start camera,
// without the engine: each floor's outline projected through that camera, over the dataset's clear colour.
// The picture is also compared with tests/data/demo/sample-venue.png, an earlier picture of the program's,
// which catches changes of colour, shading and texture that the outlines cannot. When the sample venue or
// the engine's drawing changes on purpose, that failure names the picture drawn
// (render-output/sample-venue-actual.png under the test's working folder): look at it, then make it the
// expected one.

#include "QxmapRun.h"
#include "support/EglDevice.h"
#include "support/ImageCompare.h"
#include "support/ImageFiles.h"
#include "support/SqlDatabase.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include "platform/drawing/GLESContext.h"
#include "platform/drawing/Image.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The drawn venue may differ from the expected picture by rasterisation along edges only.
constexpr int scThreshold = 8;
constexpr double scFraction = 0.01;

// An attribute of the first element of that name in an XML text; false when either is missing.
bool readAttribute(const std::string& xml, const std::string& element, const std::string& attribute,
                   std::string& value)
{
    const std::string open = "<" + element;
    size_t at = xml.find(open);
    while (at != std::string::npos && !std::isspace(static_cast<unsigned char>(xml[at + open.size()])))
        at = xml.find(open, at + 1);
    const size_t close = at == std::string::npos ? at : xml.find('>', at);
    if (close == std::string::npos)
        return false;
    const std::string tag = xml.substr(at, close - at);
    for (size_t name = tag.find(attribute + "=\""); name != std::string::npos;
         name = tag.find(attribute + "=\"", name + 1)) {
        if (!std::isspace(static_cast<unsigned char>(tag[name - 1])))
            continue;
        const size_t first = name + attribute.size() + 2;
        const size_t last = tag.find('"', first);
        if (last == std::string::npos)
            return false;
        value = tag.substr(first, last - first);
        return true;
    }
    return false;
}

// The same attribute read as a number.
bool readNumber(const std::string& xml, const std::string& element, const std::string& attribute, double& value)
{
    std::string text;
    if (!readAttribute(xml, element, attribute, text))
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0';
}

struct Point
{
    double x;
    double y;
};

// A floor's outline as the picture shows it: pixel coordinates, x to the right and y down from the top-left
// corner of the picture.
using Polygon = std::vector<Point>;

// The dataset's start camera, as its configuration sets it, projecting the venue's points into a picture.
// The host program gives the engine 52 degrees across the picture's width (the engine's own 52 degrees over
// 400 pixels, fitted to the window): the start camera's venue fills every picture alike.
class StartCamera
{
public:
    // False when the configuration lacks a value or turns the camera in a way this test does not follow.
    bool read(const std::string& config, std::string& error)
    {
        double yaw = 0.0, roll = 0.0, pitch = 0.0;
        if (!readNumber(config, "camera", "x", mX) || !readNumber(config, "camera", "y", mY) ||
            !readNumber(config, "camera", "height", mHeight) || !readNumber(config, "camera", "yaw", yaw) ||
            !readNumber(config, "camera", "pitch", pitch) || !readNumber(config, "camera", "roll", roll)) {
            error = "the configuration has no whole camera element";
            return false;
        }
        // The builder places the camera south of the venue looking north; only the pitch turns it.
        if (yaw != 0.0 || roll != 0.0) {
            error = "a yaw or a roll in the start camera";
            return false;
        }
        const double radians = pitch * std::numbers::pi / 180.0;
        mCosPitch = std::cos(radians);
        mSinPitch = std::sin(radians);
        return true;
    }

    // Where the venue's point (x east, y north, z up, in metres from the anchor) lands in a picture of that
    // size; false for a point behind the camera.
    bool project(double x, double y, double z, int width, int height, Point& pixel) const
    {
        const double pixelAngle = std::tan(26.0 * std::numbers::pi / 180.0) / (0.5 * width);
        const double east = x - mX, north = y - mY, up = z - mHeight;
        // Looking north, tipped by the pitch: the camera's up axis is its direction turned up a quarter turn.
        const double ahead = north * mCosPitch + up * mSinPitch;
        const double above = -north * mSinPitch + up * mCosPitch;
        if (ahead <= 0.0)
            return false;
        pixel = {0.5 * width + east / ahead / pixelAngle, 0.5 * height - above / ahead / pixelAngle};
        return true;
    }

private:
    double mX = 0.0, mY = 0.0, mHeight = 0.0;
    // The north and up parts of the viewing direction.
    double mCosPitch = 1.0, mSinPitch = 0.0;
};

double distanceToSegment(const Point& p, const Point& a, const Point& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    const double t = length > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Positive inside the polygon, negative outside: the distance to its outline.
double signedDistance(const Point& p, const Polygon& polygon)
{
    bool inside = false;
    double nearest = std::numeric_limits<double>::max();
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point& a = polygon[j];
        const Point& b = polygon[i];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
        nearest = std::min(nearest, distanceToSegment(p, a, b));
    }
    return inside ? nearest : -nearest;
}

} // namespace

class QxmapRenderBackEnds : public testing::TestWithParam<BackEnd>
{
};

// The sample venue's floors, each a slab over its outline at its elevation, drawn from the bundle's start
// camera over the bundle's clear colour: every pixel well inside a projected outline shows the venue and
// every pixel well outside all of them the clear colour. Along the outlines rasterisation decides. Both back
// ends draw it, against the same expected picture within the same tolerance (Vulkan's opaque picture
// compared in its colours).
TEST_P(QxmapRenderBackEnds, DrawsTheFloorsWhereTheStartCameraSeesThem)
{
    REQUIRE_BACK_END(GetParam());
    const bool vulkan = GetParam() == BackEnd::eVulkan;
    const int width = 320, height = 240;
    // Pixels this close to an outline may go either way.
    const double margin = 3.0;

    const std::string config = readFile(std::string(QX_SAMPLE_BUNDLE_DIR) + "/qx_config.xml");
    StartCamera camera;
    std::string error;
    ASSERT_TRUE(camera.read(config, error)) << error;
    std::string clearText;
    ASSERT_TRUE(readAttribute(config, "backgroundClearColor", "color", clearText));
    ASSERT_TRUE(clearText.size() == 10 && clearText.rfind("0x", 0) == 0 &&
                std::all_of(clearText.begin() + 2, clearText.end(), [](char c) { return std::isxdigit(c); }))
        << clearText;
    const unsigned long rgba = std::stoul(clearText.substr(2), nullptr, 16);
    const int clear[4] = {int(rgba >> 24), int((rgba >> 16) & 0xff), int((rgba >> 8) & 0xff), int(rgba & 0xff)};
    const auto isClear = [&clear](const std::uint8_t* p) {
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(p[c]) - clear[c]) > 1)
                return false;
        return p[3] == clear[3];
    };

    const nlohmann::json venue = nlohmann::json::parse(readFile(QX_SAMPLE_VENUE), nullptr, false);
    ASSERT_FALSE(venue.is_discarded());
    // Each floor's outer ring (holes show the floors below) at its slab and at the top of its highest area:
    // the raised rooms stand inside the outline. The site's ground around the buildings likewise; and each
    // building's model, its walls from its ground floor's slab to 1.2 m over its highest slab around its
    // footprint (its outline, else the box around its floors).
    std::vector<Polygon> floors;
    size_t floorCount = 0;
    const auto ringOf = [](const nlohmann::json& outline) {
        std::vector<std::array<double, 2>> ring;
        if (outline.at(0).is_number()) {
            const std::vector<double> r = outline.get<std::vector<double>>();
            ring = {{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}};
        } else {
            const nlohmann::json& outer = outline.at(0).at(0).is_number() ? outline : outline.at(0);
            for (const nlohmann::json& point : outer)
                ring.push_back({point.at(0).get<double>(), point.at(1).get<double>()});
        }
        return ring;
    };
    const auto addRing = [&](const std::vector<std::array<double, 2>>& ring, double level,
                             const std::string& what) {
        Polygon projected(ring.size());
        for (size_t i = 0; i < ring.size(); ++i)
            ASSERT_TRUE(camera.project(ring[i][0], ring[i][1], level, width, height, projected[i]))
                << what << " lies behind the camera";
        floors.push_back(projected);
    };
    std::vector<nlohmann::json> grounds;
    for (const nlohmann::json& building : venue.at("buildings"))
        for (const nlohmann::json& floor : building.at("floors"))
            grounds.push_back(floor);
    ASSERT_TRUE(venue.contains("site"));
    grounds.push_back(venue.at("site"));
    for (const nlohmann::json& floor : grounds) {
        ++floorCount;
        double top = 0.0;
        for (const char* key : {"rooms", "areas"})
            for (const nlohmann::json& area : floor.value(key, nlohmann::json::array()))
                top = std::max(top, area.value("height", 0.0));
        const double z = floor.value("elevation", 0.0);
        for (double level : {z, z + top})
            addRing(ringOf(floor.at("outline")), level, floor.at("id"));
    }
    ASSERT_EQ(floorCount, 7u);
    for (const nlohmann::json& building : venue.at("buildings")) {
        std::vector<std::array<double, 2>> ring;
        if (building.contains("outline")) {
            ring = ringOf(building.at("outline"));
        } else {
            std::array<double, 4> box = {1e9, 1e9, -1e9, -1e9};
            for (const nlohmann::json& floor : building.at("floors"))
                for (const auto& corner : ringOf(floor.at("outline")))
                    box = {std::min(box[0], corner[0]), std::min(box[1], corner[1]), std::max(box[2], corner[0]),
                           std::max(box[3], corner[1])};
            ring = {{box[0], box[1]}, {box[2], box[1]}, {box[2], box[3]}, {box[0], box[3]}};
        }
        double ground = 1e9, highest = -1e9;
        for (const nlohmann::json& floor : building.at("floors")) {
            const double z = floor.value("elevation", 0.0);
            highest = std::max(highest, z);
            if (floor.value("level", 0) >= 0)
                ground = std::min(ground, z);
        }
        for (double level : {ground, highest + 1.2})
            addRing(ring, level, building.at("id"));
    }

    TempDir dir;
    const QxmapRun run =
        runQxmap("render --engine-only --size " + std::to_string(width) + "x" + std::to_string(height) +
                     rendererOption(GetParam()) + " --out " + dir.file("map.png"),
                 dir, rendererPrefix(GetParam()));
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(isValidated(run));
    EXPECT_NE(run.output.find("wrote " + dir.file("map.png")), std::string::npos) << run.output;
    platform::Image picture;
    platform::Error readError;
    ASSERT_TRUE(platform::readPng(dir.file("map.png"), picture, &readError)) << readError.mReason;
    ASSERT_EQ(picture.mWidth, width);
    ASSERT_EQ(picture.mHeight, height);

    // What is drawn over the map is left out, with a pixel to spare: the logo of the bundle's configuration
    // (0.35 x size of the width wide, ratio times that high, centred at (positionX, 1 - positionY) from the
    // top-left) and the notice line (16 pixels from 0.95 of the height down, raised to stay 8 pixels above
    // the bottom, centred).
    const double logoSize = 0.8, logoRatio = 0.25, logoX = 0.84, logoY = 0.92;
    const double logoHalfWidth = 0.175 * logoSize * width + 1,
                 logoHalfHeight = 0.175 * logoSize * logoRatio * width + 1;
    auto overlaid = [&](int x, int y) {
        const bool logo = std::fabs(x + 0.5 - logoX * width) <= logoHalfWidth &&
                          std::fabs(y + 0.5 - (1.0 - logoY) * height) <= logoHalfHeight;
        return logo || y >= std::min(0.95 * height, height - 24.0) - 1;
    };
    long venuePixels = 0, skyPixels = 0, wrongVenue = 0, wrongSky = 0;
    std::string firstWrongVenue, firstWrongSky;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (overlaid(x, y))
                continue;
            const Point centre{x + 0.5, y + 0.5};
            double deepest = -std::numeric_limits<double>::max();
            for (const Polygon& floor : floors)
                deepest = std::max(deepest, signedDistance(centre, floor));
            if (std::fabs(deepest) <= margin)
                continue;
            const bool venueExpected = deepest > 0.0;
            const bool clearShown = isClear(picture.pixel(x, y));
            (venueExpected ? venuePixels : skyPixels)++;
            if (venueExpected == clearShown) {
                (venueExpected ? wrongVenue : wrongSky)++;
                std::string& first = venueExpected ? firstWrongVenue : firstWrongSky;
                if (first.empty())
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
    }
    // Both kinds cover a good part of the picture, so that neither check is empty.
    EXPECT_GT(venuePixels, width * height / 5);
    EXPECT_GT(skyPixels, width * height / 10);
    EXPECT_EQ(wrongVenue, 0) << "pixels inside a floor that show the clear colour, the first at "
                             << firstWrongVenue;
    EXPECT_EQ(wrongSky, 0) << "pixels outside every floor that show the venue, the first at " << firstWrongSky;

    platform::Image expected;
    EXPECT_TRUE(platform::readPng(testDataPath("demo/sample-venue.png"), expected, &readError))
        << readError.mReason;
    EXPECT_TRUE(matchesPicture(picture, expected, scThreshold, scFraction,
                               vulkan ? "qxmap-sample-venue-vulkan" : "sample-venue", !vulkan));
}

TEST(QxmapRender, WrongArgumentsAndBundlesEndWithAMessageAndNoPicture)
{
    TempDir dir;
    const std::string out = dir.file("map.png");
    std::filesystem::create_directories(dir.file("no-bundle"));
    std::filesystem::create_directories(dir.file("bad-xml"));
    dir.write("bad-xml/qx_config.xml", "<qxconfig><datasets");
    std::filesystem::create_directories(dir.file("no-dataset"));
    dir.write("no-dataset/qx_config.xml", "<qxconfig/>");
    for (const char* broken : {"bad-xml", "no-dataset"}) {
        const std::string copy = dir.file(std::string("view-") + broken);
        std::filesystem::copy(QX_SAMPLE_BUNDLE_DIR, copy, std::filesystem::copy_options::recursive);
        std::filesystem::copy_file(dir.file(std::string(broken) + "/qx_config.xml"), copy + "/qx_config.xml",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::create_directories(dir.file("no-layer"));
    dir.write("no-layer/qx_config.xml", R"(<qxconfig><datasets><dataset name="d">
        <layer name="ground" type="QxSimpleLayer" archive="missing.bin"/></dataset></datasets></qxconfig>)");

    struct Case
    {
        std::string arguments;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"", 2, "usage: qxmap render --out FILE.png"},
        {"draw --out " + out, 2, "unknown command 'draw'"},
        {"render", 2, "--out FILE is required"},
        {"render --out", 2, "--out needs a value"},
        {"render --out " + out + " --zoom 3", 2, "unknown argument '--zoom'"},
        {"render --out " + out + " --size 640", 2, "--size must be WIDTHxHEIGHT"},
        {"render --out " + out + " --size 0x480", 2, "--size must be WIDTHxHEIGHT"},
        {"render --out " + out + " --size 640x-480", 2, "--size must be WIDTHxHEIGHT"},
        {"render --out " + out + " --size 99999x480", 2, "each from 1 to 16384"},
        {"render --out " + out + " --timeout 0", 2, "--timeout must be a number of seconds above 0"},
        {"render --out " + out + " --timeout soon", 2, "--timeout must be a number of seconds above 0"},
        {"render --out " + out + " --bundle ''", 2, "--bundle needs a folder"},
        {"render --out " + out + " --renderer", 2, "--renderer needs a value"},
        {"render --out " + out + " --renderer metal", 2, "--renderer must be gles2 or vulkan, not 'metal'"},
        {"render --out " + out + " --bundle " + dir.file("no-bundle"), 1, "it has no qx_config.xml"},
        {"render --engine-only --out " + out + " --bundle " + dir.file("bad-xml"), 1, "Bad XML parse"},
        {"render --engine-only --out " + out + " --bundle " + dir.file("no-dataset"), 1,
         "the first dataset does not load"},
        {"render --engine-only --out " + out + " --bundle " + dir.file("no-layer"), 1,
         "No valid layer in the dataset"},
        // Through the map view (whole bundles but for their configuration) the loader's error texts say it.
        {"render --out " + out + " --bundle " + dir.file("view-bad-xml"), 1,
         "the map view could not load the map: ERROR: Failed to load qx config at path: "},
        {"render --out " + out + " --bundle " + dir.file("view-no-dataset"), 1,
         "the map view could not load the map: ERROR: Failed to select dataset with error:"},
        {"render --out " + out + " --route 'Maison Mode'", 2, "--route must be FROM,TO (two places)"},
        {"render --out " + out + " --route 'Maison Mode,'", 2, "--route must be FROM,TO (two places)"},
        {"render --out " + out + " --route 'Maison Mode,Nowhere'", 1, "no place 'Nowhere' in the map"},
    };
    for (const Case& c : cases) {
        const QxmapRun run = runQxmap(c.arguments, dir);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.errors;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.arguments << "\n" << run.errors;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.arguments;
    }
}

// A route on the top floor drawn on the map: a half-transparent red ribbon, where the picture without it has
// none, and nothing else of the picture changes. On both back ends.
TEST_P(QxmapRenderBackEnds, DrawsTheRouteBetweenTwoPlaces)
{
    REQUIRE_BACK_END(GetParam());
    TempDir dir;
    const std::string options = "render --engine-only --size 320x240" + rendererOption(GetParam());
    QxmapRun run = runQxmap(options + " --out " + dir.file("plain.png"), dir, rendererPrefix(GetParam()));
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(isValidated(run));
    run = runQxmap(options + " --route 'Noodle House,Pizzeria Napoli' --out " + dir.file("route.png"), dir,
                   rendererPrefix(GetParam()));
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(isValidated(run));
    platform::Image plain, route;
    platform::Error error;
    ASSERT_TRUE(platform::readPng(dir.file("plain.png"), plain, &error)) << error.mReason;
    ASSERT_TRUE(platform::readPng(dir.file("route.png"), route, &error)) << error.mReason;
    ASSERT_EQ(plain.mWidth, route.mWidth);
    ASSERT_EQ(plain.mHeight, route.mHeight);
    int changed = 0, redder = 0;
    for (int y = 0; y < route.mHeight; ++y) {
        for (int x = 0; x < route.mWidth; ++x) {
            const std::uint8_t* a = plain.pixel(x, y);
            const std::uint8_t* b = route.pixel(x, y);
            if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2])
                continue;
            ++changed;
            // Red at half strength over the floor: more red, less green and blue.
            redder += b[0] >= a[0] && b[1] + 20 < a[1] && b[2] + 20 < a[2] ? 1 : 0;
        }
    }
    EXPECT_GT(redder, 30) << changed << " pixels changed";
    EXPECT_GE(redder * 10, changed * 9) << "only the ribbon changes the picture";
}

INSTANTIATE_TEST_SUITE_P(BackEnds, QxmapRenderBackEnds, bothBackEnds(), backEndName);

// The sample venue at the demo's size drawn with each back end, one picture compared with the other: a
// channel may be off by 2 of 255 (blending and texture filtering round differently) in at most 1 % of the
// pixels (7864), in the colours (Vulkan's picture is opaque where OpenGL ES 2 blends its alpha channel too).
// Vulkan's built-in programs do not light yet: the floors' lit sides, a few pixels high along the front of
// each slab, take some 5000 of those at this framing; a floor drawn out of place moves tens of thousands.
TEST(QxmapRender, BothBackEndsDrawTheSameSampleVenue)
{
    REQUIRE_EGL_DEVICE();
    REQUIRE_VULKAN_DEVICE();
    TempDir dir;
    QxmapRun run = runQxmap("render --engine-only --out " + dir.file("gles2.png"), dir);
    ASSERT_EQ(run.status, 0) << run.errors;
    run = runQxmap("render --engine-only --renderer vulkan --out " + dir.file("vulkan.png"), dir,
                   rendererPrefix(BackEnd::eVulkan));
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(isValidated(run));
    platform::Image gles2, vulkan;
    platform::Error error;
    ASSERT_TRUE(platform::readPng(dir.file("gles2.png"), gles2, &error)) << error.mReason;
    ASSERT_TRUE(platform::readPng(dir.file("vulkan.png"), vulkan, &error)) << error.mReason;
    EXPECT_EQ(vulkan.mWidth, 1024);
    EXPECT_EQ(vulkan.mHeight, 768);
    EXPECT_TRUE(matchesPicture(vulkan, gles2, 2, 0.01, "sample-venue-vulkan-vs-gles2", false));
}

// A map that cannot load within the timeout, or a picture that cannot be written, is a failure, said so.
TEST(QxmapRender, LoadingPastTheTimeoutAndAnUnwritableFileFail)
{
    REQUIRE_EGL_DEVICE();
    TempDir dir;
    QxmapRun run = runQxmap("render --size 64x48 --timeout 0.001 --out " + dir.file("map.png"), dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("the map did not finish loading within 0.001 s"), std::string::npos) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(dir.file("map.png")));

    run = runQxmap("render --size 64x48 --out " + dir.file("missing/map.png"), dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("cannot write the picture"), std::string::npos) << run.errors;
}

// A file that blocks, a layer file that is a FIFO nobody writes or a picture file that is a FIFO nobody
// reads, ends the run within its timeout with a message, never a hang; a layer that cannot load is a
// failure, not a map with a hole. Each run is bounded from outside as well, so that a hang fails the test.
TEST(QxmapRender, BlockingFilesEndTheRunWithinItsTimeout)
{
    REQUIRE_EGL_DEVICE();
    TempDir dir;
    // A bundle keeps its configuration in a folder "config", beside which its map database is named.
    const std::string bundle = dir.file("bundle/config");
    std::filesystem::create_directories(dir.file("bundle"));
    std::filesystem::copy(QX_OFFICE_BUNDLE_DIR, bundle);
    ASSERT_TRUE(std::filesystem::remove(bundle + "/main-1.bin"));
    ASSERT_EQ(mkfifo((bundle + "/main-1.bin").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo.png").c_str(), 0600), 0);
    struct Case
    {
        const char* what;
        std::string arguments;
        int timeout;
        std::string message;
    };
    const Case cases[] = {
        {"a layer file that is a FIFO", "--bundle " + bundle + " --out " + dir.file("map.png"), 30,
         "the archive of the layer 'main-1' does not load from " + bundle +
             "/main-1.bin: it is not a regular file"},
        {"a picture file that is a FIFO", "--out " + dir.file("fifo.png"), 10, "within 10 s"},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const std::string bound = "timeout -k 5 " + std::to_string(c.timeout + 30) + " ";
        const QxmapRun run = runQxmap("render --engine-only --size 64x48 --timeout " + std::to_string(c.timeout) +
                                          " " + c.arguments,
                                      dir, bound);
        EXPECT_EQ(run.status, 1) << c.what << "\n" << run.errors;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.what << "\n" << run.errors;
        // Start-up and tear-down of a sanitized build on a busy machine take several seconds beside the
        // run's own timeout; a hang goes on to the outside bound.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(c.timeout + 15)) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("map.png")));
}

// Any part of the bundle that does not load ends the run with status 1 and a message naming the file and
// why, and no picture: a map missing a floor or its textures is not a picture of the bundle.
TEST(QxmapRender, BrokenPartsOfTheBundleFailNamingTheFile)
{
    REQUIRE_EGL_DEVICE();
    TempDir dir;
    const auto cutTo = [](const std::string& path, std::uintmax_t size) {
        std::filesystem::resize_file(path, size);
    };
    const auto overwrite = [](const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    };
    struct Case
    {
        const char* what;
        std::function<void(const std::string& bundle)> breakIt;
        std::string file;
        std::string message;
        bool fails = true;
    };
    const Case cases[] = {
        {"an empty layer archive", [&](const std::string& b) { cutTo(b + "/main-1.bin", 0); }, "main-1.bin",
         "the archive of the layer 'main-1' does not load from {}: it is empty"},
        {"a layer archive cut in its table", [&](const std::string& b) { cutTo(b + "/main-1.bin", 12); },
         "main-1.bin", "the archive of the layer 'main-1' does not load from {}: it is cut short"},
        {"a layer archive of random bytes",
         [&](const std::string& b) { overwrite(b + "/main-2.bin", std::string(4096, '\x5a')); }, "main-2.bin",
         "the archive of the layer 'main-2' does not load from {}: it is cut short"},
        {"a file of another kind in place of a layer archive",
         [&](const std::string& b) {
             std::fstream file(b + "/main-2.bin", std::ios::binary | std::ios::in | std::ios::out);
             file.seekp(2);
             file << "JUNK";
         },
         "main-2.bin", "the archive of the layer 'main-2' does not load from {}: it holds no readable archive"},
        // The start camera loads the first parts only: the second one is cut.
        {"a layer archive cut in its parts", [&](const std::string& b) { cutTo(b + "/main-0.bin", 6000); },
         "main-0.bin", "part 1 of the archive of the layer 'main-0' does not load from {}: it is cut short"},
        {"a missing texture library", [&](const std::string& b) { std::filesystem::remove(b + "/textures.bin"); },
         "textures.bin", "the texture library of the layer 'main-0' does not load from {}: it does not exist"},
        // Past its table, in the first image the start camera shows.
        {"a texture library cut in its images", [&](const std::string& b) { cutTo(b + "/textures.bin", 500); },
         "textures.bin",
         "part 2 of the texture library of the layer 'main-0' does not load from {}: it is cut short"},
        {"a map database cut short", [&](const std::string& b) { cutTo(b + "/map.db", 1000); }, "map.db",
         "the map database {} does not open: "},
        {"a missing map database", [&](const std::string& b) { std::filesystem::remove(b + "/map.db"); }, "map.db",
         "the map database does not load from {}"},
        {"an unknown initial mode",
         [&](const std::string& b) {
             std::ifstream in(b + "/qx_config.xml");
             std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
             const std::string from = "<init mode=\"default\"/>";
             ASSERT_NE(xml.find(from), std::string::npos);
             xml.replace(xml.find(from), from.size(), "<init mode=\"modeNone\"/>");
             overwrite(b + "/qx_config.xml", xml);
         },
         // The map module's own mode is current before the configuration's initial mode would be chosen:
         // the camera is placed, the map draws and nothing is reported.
         "", "the configuration's initial mode 'modeNone' is unknown", false},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string bundle = dir.file("bundle-" + std::to_string(index) + "/config");
        std::filesystem::create_directories(dir.file("bundle-" + std::to_string(index++)));
        std::filesystem::copy(QX_OFFICE_BUNDLE_DIR, bundle);
        c.breakIt(bundle);
        std::string message = c.message;
        if (const size_t at = message.find("{}"); at != std::string::npos)
            message.replace(at, 2, bundle + "/" + c.file);
        const std::string out = dir.file("map-" + std::to_string(index) + ".png");
        const QxmapRun run =
            runQxmap("render --engine-only --size 64x48 --bundle " + bundle + " --out " + out, dir);
        EXPECT_EQ(run.status, c.fails ? 1 : 0) << c.what << "\n" << run.errors;
        EXPECT_EQ(run.errors.find("part of the map did not load: ") != std::string::npos, c.fails)
            << c.what << "\n"
            << run.errors;
        EXPECT_EQ(run.errors.find(message) != std::string::npos, c.fails) << c.what << "\n" << run.errors;
        EXPECT_EQ(std::filesystem::exists(out), !c.fails) << c.what;
    }
}

// The pictures, models and map database of a bundle fail the run as its layers do: status 1, no picture,
// and a message naming the file and why. A picture past the pixels of its use (a decompression bomb: 8192 x
// 8192 zeros in a few hundred kilobytes) is refused from its header, within a bounded time.
TEST(QxmapRender, BrokenPicturesModelsAndDatabasesFailNamingTheFile)
{
    REQUIRE_EGL_DEVICE();
    TempDir dir;
    const std::string bomb = dir.write("bomb.png", ImageFiles::makeZeroPng(8192, 8192));
    const auto cutTo = [](const std::string& path, std::uintmax_t size) {
        std::filesystem::resize_file(path, size);
    };
    // Replaces `from` in the bundle's configuration, which must hold it.
    const auto configure = [](const std::string& bundle, const std::string& from, const std::string& to) {
        std::ifstream in(bundle + "/qx_config.xml");
        std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = xml.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        xml.replace(at, from.size(), to);
        std::ofstream(bundle + "/qx_config.xml", std::ios::trunc) << xml;
    };
    const auto sky = [&](const std::string& bundle, const std::string& textures, const std::string& element) {
        configure(bundle, "<backgroundClearColor", element + "<backgroundClearColor");
        configure(bundle, "<databases>", "<textures>" + textures + "</textures><databases>");
    };
    struct Case
    {
        const char* what;
        std::function<void(const std::string& bundle)> breakIt;
        // "{}" stands for the bundle's folder.
        std::string message;
    };
    const Case cases[] = {
        {"a missing logo", [&](const std::string& b) { std::filesystem::remove(b + "/images/logo.png"); },
         "the logo does not load from {}/images/logo.png: it does not exist"},
        {"a truncated logo", [&](const std::string& b) { cutTo(b + "/images/logo.png", 200); },
         "the logo does not load from {}/images/logo.png: it is no complete PNG or JPEG picture"},
        {"a logo that is a FIFO",
         [&](const std::string& b) {
             std::filesystem::remove(b + "/images/logo.png");
             ASSERT_EQ(mkfifo((b + "/images/logo.png").c_str(), 0600), 0);
         },
         "the logo does not load from {}/images/logo.png: it is not a regular file"},
        {"a logo past its pixels",
         [&](const std::string& b) {
             std::filesystem::copy_file(bomb, b + "/images/logo.png",
                                        std::filesystem::copy_options::overwrite_existing);
         },
         "the logo does not load from {}/images/logo.png: its 8192 x 8192 pixels are more than the 4194304 "
         "pixels it may have"},
        {"a missing sky",
         [&](const std::string& b) {
             sky(b, "<texture id='eSkyBox' resource='sky.png' type='eTextureCube'/>", "<sky/>");
         },
         "the sky does not load from {}/images/sky.png: it does not exist"},
        {"a sky past its pixels",
         [&](const std::string& b) {
             std::filesystem::copy_file(bomb, b + "/images/sky.png");
             sky(b, "<texture id='eSkyBox' resource='sky.png' type='eTextureCube'/>", "<sky/>");
         },
         "the sky does not load from {}/images/sky.png: its 8192 x 8192 pixels are more than the 25165824 pixels "
         "it may have"},
        {"a truncated model", [&](const std::string& b) { cutTo(b + "/models/tree.bin", 100); },
         "the model 'tree' does not load from {}/models/tree.bin: it is cut short"},
        {"an empty map database", [&](const std::string& b) { cutTo(b + "/map.db", 0); },
         "the map database {}/map.db does not open: it is empty"},
        {"a map database of another schema",
         [&](const std::string& b) {
             std::filesystem::remove(b + "/map.db");
             writeSqlDatabase(b + "/map.db", "CREATE TABLE notes(a TEXT); INSERT INTO notes VALUES('x');");
         },
         "the map database {}/map.db has no floors table of version 1 (no version)"},
        {"a map database with a generated column",
         [&](const std::string& b) {
             writeSqlDatabase(b + "/map.db",
                              "ALTER TABLE pois ADD COLUMN big TEXT AS (printf('%.*c', 1000000, 'x'));");
         },
         "the map database {}/map.db does not open: the column 'big' of the table 'pois' is generated"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bundle = dir.file("bundle-" + std::to_string(index) + "/config");
        std::filesystem::create_directories(dir.file("bundle-" + std::to_string(index++)));
        std::filesystem::copy(QX_SAMPLE_BUNDLE_DIR, bundle, std::filesystem::copy_options::recursive);
        c.breakIt(bundle);
        std::string message = c.message;
        message.replace(message.find("{}"), 2, bundle);
        const std::string out = dir.file("map-" + std::to_string(index) + ".png");
        const auto start = std::chrono::steady_clock::now();
        const QxmapRun run =
            runQxmap("render --engine-only --size 64x48 --timeout 60 --bundle " + bundle + " --out " + out, dir,
                     "timeout -k 5 90 ");
        EXPECT_EQ(run.status, 1) << run.errors;
        EXPECT_NE(run.errors.find("part of the map did not load: "), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find(message), std::string::npos) << run.errors;
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    }
}
