// The host program's route command as a user runs it, on the sample venue: the route's totals, its legs and
// the navigation instructions along it; wrong arguments and places end with a message and an exit status.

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

// From the ground floor to a shop two floors up and on to a café on the ground floor: one leg per
// destination, in order, and instructions that climb, arrive at the first and end at the last. The fastest
// way up is the stairs (the lift has a wait); the accessible one takes the lift.
TEST(QxmapRoute, PrintsTheLegsAndInstructionsOfARouteBetweenPlaces)
{
    TempDir dir;
    QxmapRun run = runQxmap("route --from 'Maison Mode' --to 'Pizzeria Napoli' --to 'Cafe du Lac'", dir);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output.rfind("Shortest route: ", 0), 0u) << run.output;
    const size_t first = run.output.find("Leg 1 to Pizzeria Napoli: ");
    const size_t second = run.output.find("Leg 2 to Cafe du Lac: ");
    EXPECT_NE(first, std::string::npos) << run.output;
    EXPECT_LT(first, second) << run.output;
    EXPECT_EQ(count(run.output, "go up"), 1u) << run.output;
    EXPECT_EQ(count(run.output, "go down"), 1u) << run.output;
    EXPECT_NE(run.output.find("Destination reached at Pizzeria Napoli\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Arrive at Cafe du Lac\n"), std::string::npos) << run.output;

    struct Case
    {
        const char* options;
        const char* heading;
        bool byLift;
    };
    const Case cases[] = {
        {"--fastest", "Fastest route: ", false},
        {"--fastest --accessible", "Fastest accessible route: ", true},
    };
    for (const Case& c : cases) {
        run = runQxmap(std::string("route --from 'Maison Mode' --to 'Pizzeria Napoli' ") + c.options, dir);
        ASSERT_EQ(run.status, 0) << c.options << ": " << run.errors;
        EXPECT_EQ(run.output.rfind(c.heading, 0), 0u) << run.output;
        EXPECT_EQ(run.output.find("(lift, ") != std::string::npos, c.byLift) << c.options << "\n" << run.output;
        EXPECT_NE(run.output.find("Arrive at Pizzeria Napoli\n"), std::string::npos) << run.output;
    }
}

// A place asked as its own destination is reached where one stands: a route of no length and its arrival
// (it was "no route").
TEST(QxmapRoute, APlaceToItselfIsAnArrival)
{
    TempDir dir;
    const QxmapRun run = runQxmap("route --from 'Maison Mode' --to 'Maison Mode'", dir);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(withoutLogLines(run.output), "Shortest route: 0.0 m, 0 s\n"
                                           "Leg 1 to Maison Mode: 0.0 m, 0 s, 2 points\n"
                                           "Instructions:\n"
                                           "   1. Arrive at Maison Mode\n");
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
        {"route --from 'Maison Mode'", 2, "--from PLACE and --to PLACE are required"},
        {"route --to 'Maison Mode' --from", 2, "--from needs a value"},
        {"route --from 'Maison Mode' --to 'Cafe du Lac' --slowest", 2, "unknown argument '--slowest'"},
        {"route --from 'Nowhere' --to 'Cafe du Lac'", 1, "no place 'Nowhere' in the map"},
        {"route --from 'Le Grand Magasin' --to 'Cafe du Lac'", 1,
         "more than one place is named 'Le Grand Magasin'"},
        {"route --from 'Maison Mode' --to 'Cafe du Lac' --bundle /nonexistent", 1, "/nonexistent/qx_config.xml"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const QxmapRun run = runQxmap(c.arguments, dir);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.arguments << ": " << run.errors;
        EXPECT_TRUE(run.output.empty()) << c.arguments << ": " << run.output;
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
        const QxmapRun run = runQxmap("route --from 'Maison Mode' --to 'Pizzeria Napoli' --bundle " + bundle, dir,
                                      "timeout -k 5 60 ");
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
