#include "QxmapRun.h"
#include "support/ImageCompare.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include "platform/drawing/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The numbered screenshots of a folder, by name, in order.
std::vector<std::string> screenshotsIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().stem().string();
        if (entry.path().extension() == ".png" && name.size() > 3 && std::isdigit(name[0]) &&
            std::isdigit(name[1]))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Each text found in `log` after the one before it; the first missing one is named.
::testing::AssertionResult holdsInOrder(const std::string& log, const std::vector<std::string>& lines)
{
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = log.find(line, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "no '" << line << "' after offset " << at << " of:\n" << log;
        at = found + line.size();
    }
    return ::testing::AssertionSuccess();
}

// The README's visit (samples/demo-session.txt) played on the sample venue, at a smaller size than `make demo`'s
// to stay quick: the log holds the states, the host's listener calls and the navigation view's instruction
// texts in the order of the visit, and every screenshot is within `fraction` of its expected picture
// (tests/data/session/demo), one picture for each step and no more. The route's current line scrolls by the
// engine's cyclic clock, which the virtual clock does not fix: its chevrons may stand a little further on.
void playTheVisit(BackEnd backEnd, double fraction, const std::vector<std::string>& onlyTaken = {})
{
    TempDir dir;
    const std::string out = dir.file("visit");
    const QxmapRun run =
        runQxmap("session --size 320x480" + rendererOption(backEnd) + " --data-root " + dir.file("data") +
                     " --out-dir " + out + " --script " + QX_SOURCE_DIR + "/samples/demo-session.txt",
                 dir, "env LANGUAGE=en " + rendererPrefix(backEnd) + "timeout 300 ");
    ASSERT_EQ(run.status, 0) << run.errors;
    // The camera's moves put listener calls between these lines: each is looked for after the one before. Off
    // the route the route is shown again, newly computed.
    const std::vector<std::string> visit = {
        "state 5 map\n",
        "listener mapDidDisplaySearch:\n",
        "state 7 locatePlace\n",
        "search didSelectPlaceID: main-2.6\n",
        "listener map:didDisplayPlaceInfo: main-2.6\n",
        "state 6 placeInfo\n",
        "Destinations: main-2.6\n",
        "listener map:didDisplayRoute:\n",
        "state 9 route\n",
        "navigate: 11 instructions\n",
        "navigation: instruction 0 of 11: Turn left\n",
        "walk: 46 of 94 m\n",
        "navigation: instruction 3 of 11: Go up: First floor\n",
        "walk: 54 of 94 m\n",
        "next: instruction 5 of 11\n",
        "navigation: instruction 5 of 11: Once at Second floor, Turn right\n",
        "06-second-floor.png\n",
        "listener map:didDisplayRoute:\n",
        "state 9 route\n",
        "07-rerouted.png\n",
        "add-place meeting-point: true\n",
        "resize-place meeting-point: true\n",
        "color main-0.16\n",
        "listener mapDidGainFocus:\n",
        "state 5 map\n",
        "10-map-again.png\n",
    };
    EXPECT_TRUE(holdsInOrder(run.output, visit));

    const std::vector<std::string> shot = screenshotsIn(out);
    const std::vector<std::string> expected = screenshotsIn(testDataPath("session/demo"));
    EXPECT_EQ(shot, expected);
    const std::string suffix = backEnd == BackEnd::eVulkan ? "-vulkan" : "";
    for (const std::string& name : shot) {
        if (std::find(expected.begin(), expected.end(), name) == expected.end() ||
            std::find(onlyTaken.begin(), onlyTaken.end(), name) != onlyTaken.end())
            continue;
        platform::Image actual, wanted;
        ASSERT_TRUE(platform::readPng(out + "/" + name + ".png", actual)) << name;
        ASSERT_TRUE(platform::readPng(testDataPath("session/demo/" + name + ".png"), wanted)) << name;
        EXPECT_TRUE(matchesPicture(actual, wanted, 12, fraction, "demo-" + name + suffix));
    }
}

} // namespace

TEST(QxMapDemoSession, TheVisitPlaysWithItsScreensAndInstructions)
{
    playTheVisit(BackEnd::eGLES2, 0.04);
}

// The same script drawn by the Vulkan back end against the same pictures: its programs light and fog as the
// other back end's do, and the floors' tops, coplanar with what lies on them, meet the depth test a little
// differently (stripes over up to 5 % of the route's picture). Close above the stairs the back ends also
// blend the location's accuracy disc differently, over an eighth of the picture: that picture is only taken.
TEST(QxMapDemoSession, TheVisitLooksTheSameWithVulkan)
{
    REQUIRE_VULKAN_DEVICE();
    playTheVisit(BackEnd::eVulkan, 0.06, {"06-second-floor"});
}

// A script's comment starts a line or stands apart; a colour's "#RRGGBB" is the step's argument, read whole:
// here a wrong one, refused before anything runs, with the comment after it left out.
TEST(QxMapDemoSession, AScriptTellsColoursFromComments)
{
    TempDir dir;
    std::ofstream(dir.file("script.txt")) << "# a visit\n  #indented\ncolor main-2.6 #d9485g   # the café\n";
    const QxmapRun run = runQxmap("session --script " + dir.file("script.txt"), dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("color takes #RRGGBB or #RRGGBBAA, not '#d9485g'\n"), std::string::npos)
        << run.errors;
}

// The contact sheet lays the pictures out in a grid under their captions, each scaled to the width asked
// for; a picture it cannot read or wrong options are refused with the reason.
TEST(QxMapDemoSession, TheContactSheetLaysThePicturesOutInAGrid)
{
    TempDir dir;
    const struct
    {
        const char* name;
        int width, height;
        uint8_t red, green, blue;
    } pictures[] = {
        {"01-map", 40, 80, 200, 30, 30}, {"02-search", 80, 160, 30, 200, 30}, {"03-route", 20, 40, 30, 30, 200}};
    std::string arguments;
    for (const auto& p : pictures) {
        platform::Image image(p.width, p.height);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                uint8_t* pixel = image.pixel(x, y);
                pixel[0] = p.red, pixel[1] = p.green, pixel[2] = p.blue, pixel[3] = 255;
            }
        ASSERT_TRUE(platform::writePng(image, dir.file(std::string(p.name) + ".png")));
        arguments += " " + dir.file(std::string(p.name) + ".png");
    }
    std::ofstream(dir.file("notes.txt")) << "not a picture\n";
    const auto sheet = [&](const std::string& options) {
        const std::string output = dir.file("out.txt");
        const int raw = std::system((std::string(QX_CONTACT_SHEET) + options + " > " + output + " 2>&1").c_str());
        return std::make_pair(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(output));
    };
    const auto [status, said] = sheet(" --columns 2 --width 50 " + dir.file("sheet.png") + arguments);
    ASSERT_EQ(status, 0) << said;
    platform::Image made;
    ASSERT_TRUE(platform::readPng(dir.file("sheet.png"), made));
    // Two columns of 50 points and two rows as high as the tallest picture scaled (100) under its caption (28),
    // with margins of 16.
    EXPECT_EQ(made.mWidth, 16 + 2 * (50 + 16));
    EXPECT_EQ(made.mHeight, 16 + 2 * (28 + 100 + 16));
    const int centres[][2] = {
        {16 + 25, 16 + 28 + 50}, {16 + 66 + 25, 16 + 28 + 50}, {16 + 25, 16 + 144 + 28 + 50}};
    for (size_t i = 0; i < 3; ++i) {
        const uint8_t* pixel = made.pixel(centres[i][0], centres[i][1]);
        EXPECT_NEAR(pixel[0], pictures[i].red, 2) << pictures[i].name;
        EXPECT_NEAR(pixel[1], pictures[i].green, 2) << pictures[i].name;
        EXPECT_NEAR(pixel[2], pictures[i].blue, 2) << pictures[i].name;
    }
    // The caption is drawn above its picture: some dark pixels in the first caption's band.
    int dark = 0;
    for (int y = 16; y < 16 + 28; ++y)
        for (int x = 16; x < 16 + 50; ++x)
            dark += made.pixel(x, y)[0] < 100 ? 1 : 0;
    EXPECT_GT(dark, 10);

    const struct
    {
        std::string options;
        int status;
        const char* reason;
    } refused[] = {
        {" " + dir.file("x.png") + " " + dir.file("missing.png"), 1, "cannot read the picture"},
        {" " + dir.file("x.png") + " " + dir.file("notes.txt"), 1, "cannot read the picture"},
        {" --columns 0 " + dir.file("x.png") + arguments, 2, "--columns takes a whole number"},
        {" --width wide " + dir.file("x.png") + arguments, 2, "--width takes a whole number"},
        {" " + dir.file("x.png"), 2, "usage: contact-sheet"},
        {" " + dir.file("no-folder/x.png") + arguments, 1, "cannot write"},
    };
    for (const auto& c : refused) {
        const auto [code, message] = sheet(c.options);
        EXPECT_EQ(code, c.status) << c.options;
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.options << ": " << message;
        EXPECT_FALSE(std::filesystem::exists(dir.file("x.png"))) << c.options;
    }
}
