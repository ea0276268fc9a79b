// The host program's own places in a session: added, moved and resized with animation, drawn on the map's
// floor (OpenGL ES 2), removed, each step printing the map's answer; wrong forms refused before the map loads.
#include "QxmapRun.h"
#include "support/ImageCompare.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include "platform/drawing/Image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Runs the qxmap program as a child process and checks it from outside, through its exit status,
// its printed answers and a screenshot. One session takes a place through its whole life, mixing
// in steps the map must answer with false; a second test feeds malformed steps one at a time. The
// two kinds of failure differ: a well-formed step the map declines prints false and the session
// still ends with status 0, while a malformed one ends the program with status 2.
TEST(QxMapRunTimePlaceSession, AHostsPlaceIsDrawnMovedResizedAndRemovedWithEachAnswerPrinted)
{
    TempDir dir;
    // Adding kiosk a second time answers true, and one remove-place then clears the name, so the
    // second remove answers false. The animated move and resize get a second of session time
    // before the screenshot, which therefore shows the end state: size 30 grown to 45.
    const QxmapRun run = runQxmap(
        "session --size 320x480 --data-root " + dir.file("data") + " --out-dir " + dir.file("") +
            " wait explore main main-1 advance 2"
            " add-place far 47.5,6.6323@main/main-1"
            " add-place kiosk 46.5191,6.6323@main/main-2"
            " add-place kiosk 46.51895,6.6320@main/main-1 image=marker_building_focused size=30"
            " move-place kiosk 46.5191,6.6323 animated resize-place kiosk 45 animated advance 1"
            " screenshot run-time-place"
            " move-place kiosk 46.5191,6.6323@main/main-9"
            " remove-place kiosk remove-place kiosk move-place kiosk 46.5191,6.6323 resize-place kiosk 10",
        dir, "env LANGUAGE=en timeout 100 ");
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string answers = withoutLogLines(run.output);
    const size_t first = answers.find("add-place far");
    // Fatal, because substr below throws when given npos.
    ASSERT_NE(first, std::string::npos) << answers;
    // Compares everything from the first answer to the end of the output, so an extra, missing or
    // reordered line fails too. The refused move to main-9 leaves the place in being: the remove
    // after it still answers true.
    EXPECT_EQ(answers.substr(first), "add-place far: false\n"
                                     "add-place kiosk: true\n"
                                     "add-place kiosk: true\n"
                                     "move-place kiosk: true\n"
                                     "resize-place kiosk: true\n"
                                     "screenshot " +
                                         dir.file("run-time-place.png") + "\n" +
                                         "move-place kiosk: false\n"
                                         "remove-place kiosk: true\n"
                                         "remove-place kiosk: false\n"
                                         "move-place kiosk: false\n"
                                         "resize-place kiosk: false\n");

    // The icon stands on the first floor's middle, grown half again, over the floor that is explored.
    platform::Image actual;
    platform::Image expected;
    ASSERT_TRUE(platform::readPng(dir.file("run-time-place.png"), actual));
    platform::readPng(testDataPath("session/run-time-place.png"), expected);
    // The fraction 0.01 of 320x480 lets 1,536 pixels differ.
    EXPECT_TRUE(matchesPicture(actual, expected, 12, 0.01, "session-run-time-place"));
}

TEST(QxMapRunTimePlaceSession, WrongPlaceStepsAreRefusedBeforeAnythingRuns)
{
    TempDir dir;
    // Move-place takes a position without a floor, so in its last case only the trailing word is
    // wrong.
    const std::vector<std::string> wrong = {"add-place",
                                            "add-place k",
                                            "add-place k 46.5,6.6",
                                            "add-place k 46.5,6.6@main",
                                            "add-place k north,6.6@main/main-1",
                                            "add-place k 46.5,6.6@main/main-1 size=big",
                                            "add-place k 46.5,6.6@main/main-1 size=-1",
                                            "add-place k 46.5,6.6@main/main-1 animated",
                                            "move-place k",
                                            "move-place k nowhere",
                                            "move-place k 46.5,6.6 quickly",
                                            "resize-place k",
                                            "resize-place k huge",
                                            "resize-place k 5 slowly",
                                            "remove-place"};
    for (const std::string& arguments : wrong) {
        const QxmapRun run = runQxmap("session " + arguments, dir);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.errors.find("qxmap session: "), std::string::npos) << arguments << ": " << run.errors;
        // Loading a map prints state lines, so empty output shows that the refusal came first.
        EXPECT_TRUE(run.output.empty()) << arguments << ": " << run.output;
    }
}
