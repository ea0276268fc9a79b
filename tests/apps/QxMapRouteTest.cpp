// The host program's route command as a user runs it, on the sample venue through the public map view: the
// route's totals, destinations and segments; wrong arguments and places end with a message and an exit status.

#include "QxmapRun.h"
#include "support/SqlDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

size_t count(const std::string& text, const std::string& part)
{
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

} // namespace

// From the ground floor to a shop two floors up and on to a café on the ground floor, through the public
// compute-route interface: the destinations in visiting order, then one line per segment with its maneuver
// and floor transition. The fastest way up is the stairs (the lift has a wait); the accessible one takes the
// lift, named by its transition id.
TEST(QxmapRoute, PrintsTheDestinationsAndSegmentsOfARoute)
{
    TempDir dir;
    QxmapRun run = runQxmap("route main-0.4 main-2.7 main-0.6", dir);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(withoutLogLines(run.output).rfind("Fastest route: ", 0), 0u) << run.output;
    EXPECT_NE(run.output.find("\nDestinations: main-2.7; main-0.6\n"), std::string::npos) << run.output;
    const size_t up = run.output.find("Go up by stairway: ");
    const size_t reached = run.output.find(". Destination reached: ");
    const size_t down = run.output.find("Go down by stairway: ");
    EXPECT_NE(up, std::string::npos) << run.output;
    EXPECT_LT(up, reached) << run.output;
    EXPECT_LT(reached, down) << run.output;
    EXPECT_EQ(count(run.output, "Destination reached"), 1u) << run.output;
    EXPECT_NE(run.output.find(". Arrive: "), std::string::npos) << run.output;

    // How each climbs: the shortest way has no transition of its own to expect.
    struct Case
    {
        const char* options;
        const char* heading;
        const char* climb;
        const char* notClimb;
    };
    const Case cases[] = {
        {"--shortest", "Shortest route: ", nullptr, nullptr},
        {"--fastest", "Fastest route: ", " by stairway", " by lift"},
        {"--accessible", "Fastest accessible route: ", " by lift L2: ", " by stairway"},
        {"--shortest --accessible", "Shortest accessible route: ", " by lift L2: ", " by escalator"},
    };
    for (const Case& c : cases) {
        run = runQxmap(std::string("route main-0.4 main-2.7 ") + c.options, dir);
        ASSERT_EQ(run.status, 0) << c.options << ": " << run.errors;
        const std::string output = withoutLogLines(run.output);
        EXPECT_EQ(output.rfind(c.heading, 0), 0u) << output;
        if (c.climb) {
            EXPECT_NE(output.find(c.climb), std::string::npos) << c.options << "\n" << output;
            EXPECT_EQ(output.find(c.notClimb), std::string::npos) << c.options << "\n" << output;
        }
    }

    // The best order visits the café first; the old options name the same places.
    run = runQxmap("route --from main-0.4 --to main-2.7 --to main-0.6 --order 1", dir);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.output.find("\nDestinations: main-0.6; main-2.7\n"), std::string::npos) << run.output;
}

// A place asked as its own destination is reached where one stands: a route of no length and its arrival.
TEST(QxmapRoute, APlaceToItselfIsAnArrival)
{
    TempDir dir;
    const QxmapRun run = runQxmap("route main-0.4 main-0.4", dir);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(withoutLogLines(run.output), "Fastest route: 0.0 m, 0 s\n"
                                           "Destinations: main-0.4\n"
                                           "   1. Arrive: 0.0 m, 2 points\n");
}

TEST(QxmapRoute, WrongArgumentsAndPlacesEndWithAMessage)
{
    struct Case
    {
        std::string arguments;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"route main-0.4", 2, "an origin and at least one destination are required"},
        {"route main-0.4 main-0.6 --order", 2, "--order needs a value"},
        {"route main-0.4 main-0.6 --order 4", 2, "--order takes 0, 1, 2 or 3"},
        {"route main-0.4 main-0.6 --slowest", 2, "unknown argument '--slowest'"},
        {"route main-0.4 46.5,x@main/main-0", 2, "cannot read the position '46.5,x@main/main-0'"},
        {"route Nowhere main-0.6", 1, "Route failed: Origin not valid \"Nowhere\""},
        {"route main-0.4 Nowhere", 1, "Route failed: No valid destinations"},
        {"route main-0.4 main-2.7 --accessible --exclude-attribute lift", 1, "Route failed: Route not available"},
        {"route main-0.4 main-0.6 --bundle /nonexistent", 1, "/nonexistent/qx_config.xml"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const QxmapRun run = runQxmap(c.arguments, dir);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.arguments << ": " << run.errors;
        EXPECT_EQ(withoutLogLines(run.output), "") << c.arguments;
    }
}

// A map database whose routing tables or values cannot be trusted ends the run with status 1 and the
// database and the reason named, no route printed: an infinite length gave a route of "inf m", infinite
// coordinates instructions without their turns, and a text cell of hundreds of megabytes a minute's work.
TEST(QxmapRoute, DamagedMapDatabasesFailNamingTheDatabase)
{
    struct Case
    {
        const char* what;
        std::string statements;
        // After "the map database <bundle>/map.db ".
        std::string message;
    };
    const Case cases[] = {
        {"an infinite length", "UPDATE routingEdges SET length = 1e999 WHERE ID = 7;",
         "does not load: edge 7 has a length that is not a finite number"},
        {"an infinite coordinate", "UPDATE routingNodes SET x = -1e999 WHERE ID = 3;",
         "does not load: node 3 has a coordinate that is not a finite number"},
        {"a text past the value limit",
         "UPDATE pois SET name = printf('%.*c', 17000000, 'x') WHERE rowid = (SELECT max(rowid) FROM pois);",
         "does not open: string or blob too big"},
        {"a computed default",
         "CREATE TABLE kept AS SELECT * FROM modalities; DROP TABLE modalities;"
         "CREATE TABLE modalities(ID INTEGER PRIMARY KEY, name TEXT NOT NULL DEFAULT (lower('WALK')));"
         "INSERT INTO modalities SELECT * FROM kept; DROP TABLE kept;",
         "does not open: the column 'name' of the table 'modalities' has a computed default"},
    };
    TempDir dir;
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bundle = dir.file("bundle-" + std::to_string(index) + "/config");
        std::filesystem::create_directories(dir.file("bundle-" + std::to_string(index++)));
        std::filesystem::copy(QX_SAMPLE_BUNDLE_DIR, bundle, std::filesystem::copy_options::recursive);
        writeSqlDatabase(bundle + "/map.db", c.statements);
        const auto start = std::chrono::steady_clock::now();
        const QxmapRun run = runQxmap("route main-0.4 main-2.7 --bundle " + bundle, dir, "timeout -k 5 60 ");
        EXPECT_EQ(run.status, 1) << run.errors;
        EXPECT_NE(run.errors.find("qxmap route: part of the map did not load: "), std::string::npos) << run.errors;
        const std::string database = "the map database " + bundle + "/map.db ";
        EXPECT_TRUE(run.errors.find(database + c.message) != std::string::npos ||
                    run.errors.find("the routing graph of " + database + c.message) != std::string::npos)
            << run.errors;
        EXPECT_EQ(withoutLogLines(run.output), "");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    }
}
