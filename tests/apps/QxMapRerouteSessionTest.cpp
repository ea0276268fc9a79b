// The route header's options step and rerouting in a session of the host program on the sample venue: a fix
// fed off the shown route gives a new route from there, announced to the host and shown; the header's options
// button then opens the route set-up view.
#include "QxmapRun.h"
#include "support/ImageCompare.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include "platform/drawing/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

// The top band of a screenshot: the route header and the navigation view under it, no map.
platform::Image rerouteBand(const platform::Image& picture, int height)
{
    platform::Image band(picture.mWidth, std::min(height, picture.mHeight), picture.mScale);
    for (int y = 0; y < band.mHeight; ++y)
        std::copy(picture.pixel(0, y), picture.pixel(0, y) + 4 * picture.mWidth, band.pixel(0, y));
    return band;
}

// The lines of the output from the first that begins with `from`; empty when none does.
std::string rerouteOutputFrom(const std::string& output, const std::string& from)
{
    const size_t at = output.find(from);
    return at == std::string::npos ? std::string() : output.substr(at);
}

} // namespace

TEST(QxMapRerouteSession, AFixOffTheRouteReroutesAndOptionsOpenTheSetUp)
{
    TempDir dir;
    const std::string out = dir.file("shots");
    std::filesystem::create_directories(out);
    const QxmapRun run = runQxmap("session --size 320x480 --data-root " + dir.file("data") + " --out-dir " + out +
                                      " wait advance 1 route main-0.4 main-2.7 navigate"
                                      " location 46.519239 6.632692 alt=373 vertical=3 accuracy=5 advance 2"
                                      " screenshot rerouted instruction 0 options",
                                  dir, "env LANGUAGE=en timeout 200 ");
    ASSERT_EQ(run.status, 0) << run.errors;
    // Only the program's lines, without the camera's.
    std::string lines;
    for (size_t start = 0; start < run.output.size();) {
        const size_t end = std::min(run.output.find('\n', start), run.output.size());
        const std::string line = run.output.substr(start, end - start);
        if (line.find(" --- [") == std::string::npos && line != "listener mapCameraDidMove:" &&
            line.rfind("listener map:sceneDidUpdate", 0) != 0 && line.rfind(" ", 0) != 0)
            lines += line + "\n";
        start = end + 1;
    }
    EXPECT_EQ(rerouteOutputFrom(lines, "navigate: "),
              "navigate: 13 instructions\n"
              "location Pos: Lat:46.519239 Lon:6.632692 Alt:0.000000 Scene:{Building ID:main, Floor ID:main-0} "
              "Accuracy: 5.000000 Bearing: -1.000000\n"
              "listener map:didDisplayRoute:\n"
              "state 9 route\n"
              "screenshot " +
                  out +
                  "/rerouted.png\n"
                  "instruction: instruction 0 of 11\n"
                  "listener mapDidDisplayRouteSetup:\n"
                  "state 8 routeSetup\n"
                  "options: route set-up opened\n")
        << lines;

    // The header over the new route's first instruction.
    platform::Image actual, expected;
    ASSERT_TRUE(platform::readPng(out + "/rerouted.png", actual));
    platform::readPng(testDataPath("session/rerouted-header.png"), expected);
    EXPECT_TRUE(matchesPicture(rerouteBand(actual, 160), expected, 12, 0.01, "session-rerouted-header"));
}

// Without a route header on screen (the map still loading) the step is refused.
TEST(QxMapRerouteSession, OptionsWithoutARouteHeaderAreRefused)
{
    TempDir dir;
    const QxmapRun run = runQxmap("session --data-root " + dir.file("data") + " options", dir, "timeout 100 ");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("options: no route header with an options button is shown"), std::string::npos)
        << run.errors;
}
