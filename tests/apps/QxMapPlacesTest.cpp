// The host program's places command as a user runs it, on the sample venue: the places with their data, the
// places near one ranked by route length, and wrong arguments refused.
#include "QxmapRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Splits on newlines through getline, so text ending in a newline gives no empty last entry and
// empty text gives no entries at all.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> all;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        all.push_back(line);
    return all;
}

// The fields of a tab-separated line, empty ones included.
std::vector<std::string> fields(const std::string& line)
{
    // Starts with one empty field, which keeps all.back() valid from the first character. An empty
    // line thus gives one field, and "a\t\tb" gives "a", "" and "b".
    std::vector<std::string> all(1);
    for (char c : line) {
        if (c == '\t')
            all.emplace_back();
        else
            all.back() += c;
    }
    return all;
}

} // namespace

TEST(QxmapPlaces, ListsThePlacesAndThoseNearAPlaceByRouteLength)
{
    TempDir dir;
    QxmapRun run = runQxmap("places", dir);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> listed = lines(withoutLogLines(run.output));
    ASSERT_GE(listed.size(), 50u) << run.output;
    // The whole line has to match, tabs included, not just a part of it.
    EXPECT_NE(std::find(listed.begin(), listed.end(), "main-0.6\tCafe du Lac\tcafe"), listed.end()) << run.output;

    struct Case
    {
        const char* options;
        bool sameFloorOnly;
    };
    // The order matters: the run over every floor comes first because its count is what the
    // --same-floor run is compared with.
    const Case cases[] = {{"--near main-0.6", false}, {"--near main-0.6 --same-floor", true}};
    std::size_t everyFloor = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        run = runQxmap(std::string("places ") + c.options, dir);
        ASSERT_EQ(run.status, 0) << run.errors;
        const std::vector<std::string> near = lines(withoutLogLines(run.output));
        ASSERT_GE(near.size(), 3u) << run.output;
        // Below zero, so that a first length of 0 passes. Equal lengths in a row pass too.
        double previous = -1.0;
        bool otherFloor = false;
        for (const std::string& line : near) {
            const std::vector<std::string> parts = fields(line);
            // Ends the test before parts[0] and parts[1] are read from a line with too few fields.
            ASSERT_EQ(parts.size(), 3u) << line;
            const double length = std::stod(parts[0]);
            EXPECT_GE(length, previous) << line;
            previous = length;
            // rfind from position 0 matches only at the start: "main-0.6" gives 0, while
            // "main-1.2" gives npos and sets the flag.
            otherFloor |= parts[1].rfind("main-0.", 0) != 0;
        }
        // Checks both ways: without --same-floor at least one place off the main-0 floor must
        // appear, with it none may.
        EXPECT_EQ(otherFloor, !c.sameFloorOnly) << run.output;
        if (!c.sameFloorOnly)
            everyFloor = near.size();
        else
            EXPECT_LT(near.size(), everyFloor);
    }

    // A radius keeps the places strictly nearer.
    run = runQxmap("places --near main-0.6 --same-floor --radius 40", dir);
    ASSERT_EQ(run.status, 0) << run.errors;
    for (const std::string& line : lines(withoutLogLines(run.output)))
        EXPECT_LT(std::stod(fields(line).at(0)), 40.0) << line;
}

TEST(QxmapPlaces, WrongArgumentsAndUnknownPlacesAreRefused)
{
    TempDir dir;
    // Status 2 goes with arguments that are wrong in themselves, 1 with a well-formed request for
    // a place the map lacks. Each message need only occur somewhere in the error output.
    const struct
    {
        const char* arguments;
        int status;
        const char* message;
    } cases[] = {
        {"places --radius 10", 2, "--radius and --same-floor need --near PLACE"},
        {"places --same-floor", 2, "--radius and --same-floor need --near PLACE"},
        {"places --near main-0.6 --radius ten", 2, "--radius takes a number of metres"},
        {"places --near main-0.6 --radius -1", 2, "--radius takes a number of metres"},
        {"places --near", 2, "--near"},
        {"places --near nowhere", 1, "no place 'nowhere' on the map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const QxmapRun run = runQxmap(c.arguments, dir);
        EXPECT_EQ(run.status, c.status) << run.output << run.errors;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    }
}
