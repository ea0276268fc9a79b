// The host program's colour steps on the sample venue: a shop coloured, as the host's place interface colours
// it, then given back its own colours (the map as it was before); and a colour step refused for a place the map
// does not have.
#include "QxmapRun.h"
#include "support/ImageCompare.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include "platform/drawing/Image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Pixels of a strong red, the colour the session gives the café.
long strongRedPixels(const platform::Image& picture)
{
    long count = 0;
    for (int y = 0; y < picture.mHeight; ++y)
        for (int x = 0; x < picture.mWidth; ++x) {
            const std::uint8_t* p = picture.pixel(x, y);
            count += (p[0] > 180 && p[1] < 90 && p[2] < 90) ? 1 : 0;
        }
    return count;
}

} // namespace

TEST(QxMapPlaceColoursSession, AShopIsColouredAndGivenBackItsColours)
{
    TempDir dir;
    const std::string out = dir.file("colours");
    std::filesystem::create_directories(out);
    const QxmapRun run =
        runQxmap("session --size 320x480 --data-root " + dir.file("data") + " --out-dir " + out +
                     " wait advance 1 explore main main-0 advance 2 screenshot plain color main-0.6 '#E03030'"
                     " advance 0.5 screenshot coloured reset-color main-0.6 advance 0.5"
                     " screenshot reset",
                 dir, "env LANGUAGE=en timeout 100 ");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.output.find("color main-0.6\nscreenshot " + out + "/coloured.png\nreset-color main-0.6\n"),
              std::string::npos)
        << run.output;

    platform::Image plain, coloured, reset, expected;
    ASSERT_TRUE(platform::readPng(out + "/plain.png", plain));
    ASSERT_TRUE(platform::readPng(out + "/coloured.png", coloured));
    ASSERT_TRUE(platform::readPng(out + "/reset.png", reset));
    // The café's floor, seen from above: a few hundred pixels of the colour more than the map has of it; once
    // reset, the map as it was.
    EXPECT_GT(strongRedPixels(coloured), strongRedPixels(plain) + 300);
    EXPECT_TRUE(matchesPicture(reset, plain, 2, 0.0, "session-place-reset"));
    platform::readPng(testDataPath("session/place-coloured.png"), expected);
    // The engine's text is anti-aliased by the driver: a few hundred pixels may differ.
    EXPECT_TRUE(matchesPicture(coloured, expected, 12, 0.01, "session-place-coloured"));
}

TEST(QxMapPlaceColoursSession, ColourStepsAreCheckedAndAnUnknownPlaceIsRefused)
{
    TempDir dir;
    const struct
    {
        const char* mSteps;
        const char* mError;
    } cases[] = {
        {"color main-0.6 red", "color takes #RRGGBB or #RRGGBBAA, not 'red'"},
        {"color main-0.6 '#E03030A'", "color takes #RRGGBB or #RRGGBBAA, not '#E03030A'"},
        {"color main-0.6 '#GG3030'", "color takes #RRGGBB or #RRGGBBAA, not '#GG3030'"},
        {"wait color nowhere '#E03030'", "color: the map has no place 'nowhere' to colour"},
        {"wait reset-color nowhere", "reset-color: the map has no place 'nowhere' to colour"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mSteps);
        const QxmapRun run = runQxmap("session --size 320x480 --data-root " + dir.file("data") + " --out-dir " +
                                          dir.file("out") + " " + c.mSteps,
                                      dir, "env LANGUAGE=en timeout 100 ");
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.errors.find(c.mError), std::string::npos) << run.errors;
    }
}
