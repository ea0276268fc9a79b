// The host program run as a user runs it: `qxmap render` draws the sample venue into a PNG file (compared
// with tests/data/demo/sample-venue.png), and wrong arguments or bundles end with a message and an exit
// status, never with a picture. When the sample venue or the engine's drawing changes on purpose, the
// failure names the picture drawn (render-output/sample-venue-actual.png under the test's working folder):
// look at it, then make it the expected one.

#include "support/EglDevice.h"
#include "support/ImageCompare.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include "platform/GLESContext.h"
#include "platform/Image.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The drawn venue may differ from the expected picture by rasterisation along edges only.
constexpr int scThreshold = 8;
constexpr double scFraction = 0.01;

struct QxmapRun
{
    int status = -1;
    std::string output;
    std::string errors;
};

// `prefix` goes in front of the command (a bound on its time, for instance).
QxmapRun runQxmap(const std::string& arguments, const TempDir& dir, const std::string& prefix = "")
{
    const std::string output = dir.file("stdout.txt");
    const std::string errors = dir.file("stderr.txt");
    const int raw =
        std::system((prefix + std::string(QX_QXMAP) + " " + arguments + " > " + output + " 2> " + errors).c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(output), readFile(errors)};
}

// The sample venue's clear colour, 0xa9c8e8.
bool isClearColour(const std::uint8_t* p)
{
    return std::abs(p[0] - 0xa9) <= 1 && std::abs(p[1] - 0xc8) <= 1 && std::abs(p[2] - 0xe8) <= 1 && p[3] == 255;
}

} // namespace

TEST(QxmapRender, DrawsTheSampleVenueOnceItHasLoaded)
{
    REQUIRE_EGL_DEVICE();
    TempDir dir;
    const QxmapRun run = runQxmap("render --size 320x240 --out " + dir.file("map.png"), dir);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.output.find("wrote " + dir.file("map.png")), std::string::npos) << run.output;

    platform::Image picture;
    platform::Error error;
    ASSERT_TRUE(platform::readPng(dir.file("map.png"), picture, &error)) << error.mReason;
    ASSERT_EQ(picture.mWidth, 320);
    ASSERT_EQ(picture.mHeight, 240);
    long venue = 0;
    for (int y = 0; y < picture.mHeight; ++y)
        for (int x = 0; x < picture.mWidth; ++x)
            venue += !isClearColour(picture.pixel(x, y));
    EXPECT_GT(venue, picture.mWidth * picture.mHeight / 100) << "hardly more than the clear colour";

    platform::Image expected;
    EXPECT_TRUE(platform::readPng(testDataPath("demo/sample-venue.png"), expected, &error)) << error.mReason;
    EXPECT_TRUE(matchesPicture(picture, expected, scThreshold, scFraction, "sample-venue"));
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
        {"render --out " + out + " --bundle " + dir.file("no-bundle"), 1, "it has no qx_config.xml"},
        {"render --out " + out + " --bundle " + dir.file("bad-xml"), 1, "Bad XML parse"},
        {"render --out " + out + " --bundle " + dir.file("no-dataset"), 1, "the first dataset does not load"},
        {"render --out " + out + " --bundle " + dir.file("no-layer"), 1, "No valid layer in the dataset"},
    };
    for (const Case& c : cases) {
        const QxmapRun run = runQxmap(c.arguments, dir);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.errors;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.arguments << "\n" << run.errors;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.arguments;
    }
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
    const std::string bundle = dir.file("bundle");
    std::filesystem::copy(QX_SAMPLE_BUNDLE_DIR, bundle);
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
         "the layer 'main-1' of the first dataset does not load from " + bundle + "/main-1.bin"},
        {"a picture file that is a FIFO", "--out " + dir.file("fifo.png"), 10, "within 10 s"},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const std::string bound = "timeout -k 5 " + std::to_string(c.timeout + 30) + " ";
        const QxmapRun run =
            runQxmap("render --size 64x48 --timeout " + std::to_string(c.timeout) + " " + c.arguments, dir, bound);
        EXPECT_EQ(run.status, 1) << c.what << "\n" << run.errors;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.what << "\n" << run.errors;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(c.timeout + 5)) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("map.png")));
}
