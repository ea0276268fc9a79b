// The route editor in the host program's sessions: opened from a shop's card, its start and a second stop
// picked through the search screen, a stop removed and the route started, each step printing what the editor
// lists; the editor's picture compared with the expected one; steps that cannot be done refused.
#include "QxmapRun.h"
#include "support/ImageCompare.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include "platform/drawing/Image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// From the map, the card of Urban Style (first floor), whose route button opens the editor: no location was
// fed, so it opens with no start and the shop as the destination.
const std::string mscToEditor = " wait advance 1 select main-1.3 advance 2 setup";

} // namespace

TEST(QxMapRouteEditingSession, TheEditorChangesTheRouteAndStartsIt)
{
    TempDir dir;
    const std::string out = dir.file("out");
    const QxmapRun run =
        runQxmap("session --size 320x480 --data-root " + dir.file("data") + " --out-dir " + out + mscToEditor +
                     " setup add 0 Mode setup add 2 Denim screenshot editor"
                     " setup remove 1 setup start advance 1",
                 dir, "timeout 120 ");
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string output = withoutLogLines(run.output);
    const std::vector<std::string> lines = {
        "state 8 routeSetup\nsetup: (no start) > Urban Style\n",
        "setup: Maison Mode > Urban Style | 2 min (110 m)\n",
        "setup: Maison Mode > Urban Style, Denim Corner | 3 min (200 m)\n",
        "setup: Maison Mode > Denim Corner | 2 min (120 m)\n",
        "state 9 route\n",
        "setup: closed\n",
    };
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = output.find(line, at);
        EXPECT_NE(found, std::string::npos) << "after offset " << at << ": " << line << output;
        if (found != std::string::npos)
            at = found + line.size();
    }
    platform::Image actual;
    platform::Image expected;
    ASSERT_TRUE(platform::readPng(out + "/editor.png", actual));
    platform::readPng(testDataPath("session/route-editor.png"), expected);
    EXPECT_TRUE(matchesPicture(actual, expected, 12, 0.01, "session-route-editor"));
}

// Steps the editor cannot take end the session with the reason; words that make no setup step are refused
// before the map loads.
TEST(QxMapRouteEditingSession, ImpossibleStepsAreRefused)
{
    TempDir dir;
    struct Case
    {
        std::string mSteps;
        std::string mReason;
    };
    const std::vector<Case> refused = {
        {" wait setup", "setup: the route editor opens from a place card's route button"},
        {mscToEditor + " setup remove 7", "setup: the route editor's list has 2 rows, no row 7"},
        {mscToEditor + " setup add 1 Mode", "holds a stop already"},
        {mscToEditor + " setup start", "the route editor's start button is disabled"},
    };
    for (const Case& c : refused) {
        const QxmapRun run =
            runQxmap("session --size 320x480 --data-root " + dir.file("data") + c.mSteps, dir, "timeout 120 ");
        EXPECT_EQ(run.status, 1) << c.mSteps << ": " << run.errors;
        EXPECT_TRUE(holds(run.errors, c.mReason)) << c.mSteps << ": " << run.errors;
    }
    for (const std::string steps : {"setup frobnicate", "setup remove x", "setup add 2", "setup start now"}) {
        const QxmapRun run = runQxmap("session " + steps, dir);
        EXPECT_EQ(run.status, 2) << steps;
        EXPECT_TRUE(holds(run.errors, "qxmap session: setup")) << steps << ": " << run.errors;
    }
}
