#include "application/QxApplicationImpl.h"
#include "application/QxViewer.h"
#include "application/loading/QxFileAccess.h"
#include "foundation/QxInputLimits.h"
#include "map/QxBundleDatabase.h"
#include "map/SqlImage.h"
#include "mapdata/QxFloorDAO.h"
#include "mapdata/QxMemoryVfs.h"
#include "mapdata/QxSQLiteDatabase.h"
#include "mapdata/QxStatement.h"
#include "support/LocalHttpServer.h"
#include "support/TestEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string sVenue = "CREATE TABLE tableVersions(tableName TEXT, version INTEGER);"
                           "INSERT INTO tableVersions VALUES('floors', 1), ('pois', 2), ('mapShapes', 3);"
                           "INSERT INTO tableVersions VALUES('pois', 4);"
                           "CREATE TABLE floors(ID INTEGER, name TEXT, zmin REAL, zmax REAL);"
                           "INSERT INTO floors VALUES(1, 'Ground', -1, 4), (2, 'First', 4, 8);";

// A bundle in a folder of its own: the configuration in "bundle/", the files its database resources name
// under resource path 0 ("config/"), and files outside it at the top.
class BundleFixture
{
public:
    BundleFixture() { std::filesystem::create_directories(mDir.file("config/maps")); }

    // A database file written from SQL under the top folder (`relative` to it).
    std::string writeDatabase(const std::string& relative, const std::string& sql)
    {
        const std::string path = mDir.file(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        writeSqlDatabase(path, sql);
        return path;
    }
    std::string writeBytes(const std::string& relative, const std::string& bytes)
    {
        return mDir.write(relative, bytes);
    }
    // Sets the viewer up with the given "databases" content; the set-up succeeds.
    void configure(const std::string& databases)
    {
        std::filesystem::create_directories(mDir.file("bundle"));
        const std::string path =
            mDir.write("bundle/qx_config.xml",
                       "<qxconfig><resources><databases>" + databases + "</databases></resources></qxconfig>");
        ASSERT_EQ(mViewer.setupFromConfiguration(path, 0, ""), 0);
    }
    std::string file(const std::string& relative) const { return mDir.file(relative); }

    TempDir mDir;
    QxEngine::QxViewer mViewer;
};

std::string databaseElement(const std::string& resource)
{
    return "<database resource=\"" + resource + "\"/>";
}

// The first column of every row of the query, joined with ";".
std::string rowsOf(QxSQLiteDatabase& database, const std::string& sql)
{
    std::unique_ptr<QxStatement> statement(database.prepare(sql));
    std::string rows;
    std::string value;
    while (statement && statement->step())
        rows += (statement->getText(0, value, "-") ? value : "-") + ";";
    return rows;
}

class BundleDatabaseTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(spmemvfs_env_init(), SQLITE_OK); }
};

} // namespace

// The resource is taken under resource path 0 and must stay inside the bundle; what is refused, missing or
// damaged leaves no database and a load failure that names the database; a configuration that names no
// database has none and no failure.
TEST_F(BundleDatabaseTest, OpensOnlyTheNamedDatabaseInsideTheBundle)
{
    std::mt19937 random(5);
    std::string noise(8192, '\0');
    for (char& byte : noise)
        byte = static_cast<char>(random());
    const std::string sound = sqlImageBytes(sVenue);

    struct Case
    {
        const char* what;
        std::string databases;
        bool opens;
        bool failure;
    };
    BundleFixture bundle;
    bundle.writeDatabase("config/maps/venue.db", sVenue);
    const std::string outside = bundle.writeDatabase("outside.db", sVenue);
    bundle.writeBytes("config/maps/noise.db", noise);
    bundle.writeBytes("config/maps/empty.db", "");
    bundle.writeBytes("config/maps/cut.db", sound.substr(0, sound.size() / 2));
    LocalHttpServer server(bundle.file("config/maps"));
    const Case cases[] = {
        {"inside", databaseElement("maps/venue.db"), true, false},
        {"inside, through a folder", databaseElement("maps/../maps/venue.db"), true, false},
        {"no element", "", false, false},
        {"no attribute", "<database/>", false, false},
        {"empty attribute", databaseElement(""), false, true},
        {"climbs out", databaseElement("../outside.db"), false, true},
        {"climbs out deeper", databaseElement("maps/../../outside.db"), false, true},
        {"absolute path", databaseElement(outside), false, true},
        {"file URL", databaseElement("file://" + outside), false, true},
        {"http URL", databaseElement(server.url("venue.db")), false, true},
        {"missing file", databaseElement("maps/missing.db"), false, true},
        {"empty file", databaseElement("maps/empty.db"), false, true},
        {"random bytes", databaseElement("maps/noise.db"), false, true},
        {"truncated", databaseElement("maps/cut.db"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bundle.configure(c.databases);
        QxBundleDatabase database(&bundle.mViewer);
        EXPECT_EQ(database.getDatabase() != nullptr, c.opens);
        const std::vector<std::string> failures = bundle.mViewer.getLoadFailures();
        ASSERT_EQ(failures.size(), c.failure ? 1u : 0u);
        if (c.failure) {
            EXPECT_NE(failures[0].find("map database"), std::string::npos) << failures[0];
        }
        EXPECT_EQ(database.getTableVersion("floors"), c.opens ? 1 : 0);
        EXPECT_EQ(database.getFloorDAO() != nullptr, c.opens);
        bundle.mViewer.unloadConfiguration();
    }
}

// A database whose reading would cost out of proportion to the file is refused, with the database and the
// reason named, before its rows are read: values past the length limit, schemas past the expression depth or
// column limits, generated columns and computed defaults in the tables the readers use (their expressions
// would run on every read, the open's integrity check included), and an image larger than a database may be.
// Generated columns of tables no reader uses are left to the limits.
TEST_F(BundleDatabaseTest, DatabasesThatWouldCostOutOfProportionAreRefused)
{
    const QxInputLimits saved = QxInputLimits::getCurrent();
    QxInputLimits limits = saved;
    limits.mDatabaseValueBytes = 64 << 10;
    limits.mDatabaseBytes = 512 << 10;
    QxInputLimits::setCurrent(limits);

    std::string wide = "CREATE TABLE pois(poiID TEXT";
    for (int i = 0; i < 120; ++i)
        wide += ", c" + std::to_string(i) + " INTEGER";
    wide += ");";
    // A chain, not nested parentheses: those overflow the parser's stack before the depth counts.
    std::string deep = "0";
    for (int i = 0; i < 150; ++i)
        deep += " + 1";
    struct Case
    {
        const char* what;
        std::string sql;
        // "" when it opens.
        std::string failure;
    };
    const Case cases[] = {
        {"a value past the length limit",
         sVenue + "CREATE TABLE pois(poiID TEXT, name TEXT);"
                  "INSERT INTO pois VALUES('a', printf('%.*c', 200000, 'x'));",
         "does not open: string or blob too big"},
        {"a virtual generated column",
         sVenue + "CREATE TABLE pois(poiID TEXT, big TEXT GENERATED ALWAYS AS (printf('%.*c', 60000, 'x')));"
                  "INSERT INTO pois(poiID) VALUES('a');",
         "does not open: the column 'big' of the table 'pois' is generated"},
        {"a stored generated column",
         sVenue + "CREATE TABLE routingEdges(ID INTEGER, length REAL AS (ID * 2) STORED);"
                  "INSERT INTO routingEdges(ID) VALUES(1);",
         "does not open: the column 'length' of the table 'routingEdges' is generated"},
        {"a computed default",
         sVenue + "CREATE TABLE points(ID INTEGER, name TEXT DEFAULT (printf('%.*c', 60000, 'x')));",
         "does not open: the column 'name' of the table 'points' has a computed default"},
        {"a default text that hides an expression",
         sVenue + "CREATE TABLE points(ID INTEGER, name TEXT DEFAULT ('a' || printf('%.*c', 60000, 'x') || 'b'));",
         "does not open: the column 'name' of the table 'points' has a computed default"},
        {"plain defaults",
         sVenue + "CREATE TABLE points(ID INTEGER DEFAULT -1, x REAL DEFAULT 1.5e-3, "
                  "name TEXT DEFAULT 'it''s', data BLOB DEFAULT x'00ff', at DEFAULT CURRENT_TIME, "
                  "none DEFAULT NULL);",
         ""},
        {"more columns than the limit", sVenue + wide,
         "does not open: the schema cannot be read: malformed database schema (pois) - too many columns on pois"},
        {"a deeper expression than the limit",
         sVenue + "CREATE TABLE pois(poiID TEXT, x INTEGER CHECK (x < " + deep + "));",
         "does not open: the schema cannot be read: malformed database schema (pois) - Expression tree is too "
         "large (maximum depth 100)"},
        {"a generated column of another table", sVenue + "CREATE TABLE notes(a TEXT, b TEXT AS (a || a));", ""},
        {"an image past its limit",
         sVenue + "CREATE TABLE pois(poiID TEXT, name TEXT);"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20)"
                  " INSERT INTO pois SELECT i, printf('%.*c', 40000, 'x') FROM n;",
         "is not read: its "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BundleFixture bundle;
        const std::string path = bundle.writeDatabase("config/venue.db", c.sql);
        bundle.configure(databaseElement("venue.db"));
        QxBundleDatabase database(&bundle.mViewer);
        EXPECT_EQ(database.getDatabase() != nullptr, c.failure.empty());
        const std::vector<std::string> failures = bundle.mViewer.getLoadFailures();
        ASSERT_EQ(failures.size(), c.failure.empty() ? 0u : 1u);
        if (!c.failure.empty()) {
            EXPECT_NE(failures[0].find("the map database " + QxEngine::normalizePath(path) + " " + c.failure),
                      std::string::npos)
                << failures[0];
        }
    }
    QxInputLimits::setCurrent(saved);
}

// A bundle served over HTTP reads its database over HTTP, by its relative path (the test server serves
// every path from one folder).
TEST_F(BundleDatabaseTest, ABundleOverHttpReadsItsDatabaseOverHttp)
{
    BundleFixture bundle;
    bundle.writeDatabase("served/venue.db", sVenue);
    bundle.writeBytes("served/qx_config.xml", "<qxconfig><resources><databases>" + databaseElement("venue.db") +
                                                  "</databases></resources></qxconfig>");
    LocalHttpServer server(bundle.file("served"));
    ASSERT_EQ(bundle.mViewer.setupFromConfiguration(server.url("qx_config.xml"), 0, ""), 0);
    QxBundleDatabase database(&bundle.mViewer);
    ASSERT_NE(database.getDatabase(), nullptr) << testing::PrintToString(bundle.mViewer.getLoadFailures());
    EXPECT_EQ(rowsOf(*database.getDatabase(), "SELECT name FROM floors ORDER BY ID"), "Ground;First;");
}

// Versions come from the first database element only; a table without a row has version 0 and a later
// row of a table replaces an earlier one. The floors reader exists for floors of version 1 only, made once;
// a database without one is a load failure of the bundle.
TEST_F(BundleDatabaseTest, TableVersionsAndTheFloorsReader)
{
    BundleFixture bundle;
    bundle.writeDatabase("config/maps/venue.db", sVenue);
    bundle.writeDatabase("config/maps/other.db", "CREATE TABLE tableVersions(tableName TEXT, version INTEGER);"
                                                 "INSERT INTO tableVersions VALUES('floors', 2), ('points', 1);");
    bundle.writeDatabase("config/maps/bare.db", "CREATE TABLE floors(ID INTEGER, name TEXT);");
    bundle.writeDatabase("config/maps/strange.db", "CREATE TABLE tableVersions(name TEXT, ver INTEGER);"
                                                   "INSERT INTO tableVersions VALUES('floors', 1);"
                                                   "CREATE VIEW pois AS SELECT 1;");
    struct Case
    {
        const char* what;
        std::string databases;
        std::vector<std::pair<std::string, int>> versions;
        bool floors;
    };
    const Case cases[] = {
        {"venue, then another",
         databaseElement("maps/venue.db") + databaseElement("maps/other.db"),
         {{"floors", 1}, {"pois", 4}, {"mapShapes", 3}, {"points", 0}, {"", 0}, {"FLOORS", 0}},
         true},
        {"floors of version 2", databaseElement("maps/other.db"), {{"floors", 2}, {"points", 1}}, false},
        {"no versions table", databaseElement("maps/bare.db"), {{"floors", 0}, {"pois", 0}}, false},
        {"versions table of other columns", databaseElement("maps/strange.db"), {{"floors", 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bundle.configure(c.databases);
        QxBundleDatabase database(&bundle.mViewer);
        ASSERT_NE(database.getDatabase(), nullptr);
        for (const auto& [table, version] : c.versions)
            EXPECT_EQ(database.getTableVersion(table), version) << table;
        testing::internal::CaptureStdout();
        QxFloorDAO* floors = database.getFloorDAO();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(database.getFloorDAO(), floors);
        EXPECT_EQ(floors != nullptr, c.floors);
        EXPECT_EQ(log.find("no floors reader") != std::string::npos, !c.floors) << log;
        if (floors) {
            QxFloorDAO::Floor floor;
            EXPECT_TRUE(floors->getFloorByName("First", floor));
            EXPECT_EQ(floor.mID, 2);
        }
        // Without floors nothing of the map can be placed: the bundle's failure, named once.
        const std::vector<std::string> failures = bundle.mViewer.getLoadFailures();
        ASSERT_EQ(failures.size(), c.floors ? 0u : 1u);
        if (!c.floors) {
            EXPECT_NE(failures[0].find("the map database " + bundle.file("config/maps/")), std::string::npos)
                << failures[0];
            EXPECT_NE(failures[0].find(" has no floors table of version 1"), std::string::npos) << failures[0];
        }

        database.close();
        EXPECT_EQ(database.getDatabase(), nullptr);
        EXPECT_EQ(database.getFloorDAO(), nullptr);
        EXPECT_EQ(database.getTableVersion("floors"), 0);
        bundle.mViewer.unloadConfiguration();
    }
}

// The application makes the bundle database when a configuration has loaded and deletes it when the
// configuration unloads.
TEST_F(BundleDatabaseTest, TheApplicationKeepsItWhileAConfigurationIsLoaded)
{
    BundleFixture bundle;
    bundle.writeDatabase("config/maps/venue.db", sVenue);
    std::filesystem::create_directories(bundle.file("bundle"));
    const std::string config = bundle.writeBytes(
        "bundle/qx_config.xml", "<qxconfig><resources><databases>" + databaseElement("maps/venue.db") +
                                    "</databases></resources></qxconfig>");
    std::unique_ptr<QxApplication::QxApplicationImpl> application(
        static_cast<QxApplication::QxApplicationImpl*>(QxApplication::QxIApplication::createApplicationNOHEAD()));
    QxEngine::QxViewer& viewer = *application->getEngineContext()->getViewer();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(application->getBundleDatabase(), nullptr);
        testing::internal::CaptureStdout();
        ASSERT_EQ(viewer.setupFromConfiguration(config, 0, ""), 0);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(log.find("Module not available: BundleDatabase"), std::string::npos) << log;
        QxBundleDatabase* database = application->getBundleDatabase();
        ASSERT_NE(database, nullptr);
        ASSERT_NE(database->getDatabase(), nullptr);
        EXPECT_EQ(rowsOf(*database->getDatabase(), "SELECT name FROM floors ORDER BY ID"), "Ground;First;");
        viewer.unloadConfiguration();
        EXPECT_EQ(application->getBundleDatabase(), nullptr);
    }
}
