#include "map/SqlImage.h"
#include "mapdata/QxMemoryVfs.h"
#include "mapdata/QxSQLiteDatabase.h"
#include "mapdata/QxStatement.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace {

const char* const sPlaces = "CREATE TABLE pois(poiID TEXT, name TEXT, floor INTEGER, height REAL, code INTEGER);"
                            "INSERT INTO pois VALUES('a1', 'Kiosk', 2, 1.5, 4000000000);"
                            "INSERT INTO pois VALUES('b2', NULL, NULL, NULL, NULL);"
                            "INSERT INTO pois VALUES('c3', 'Caf' || char(0) || 'e', -1, 2.25, 7);";

class SQLiteDatabaseTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(spmemvfs_env_init(), SQLITE_OK); }

    // A read-only connection on an image of the SQL.
    std::unique_ptr<QxSQLiteDatabase> openImage(const std::string& sql)
    {
        auto database = std::make_unique<QxSQLiteDatabase>();
        EXPECT_TRUE(database->openFromBuffer(sqlImage(sql).get(), QxSQLiteDatabase::eReadOnly))
            << database->getErrorMessage();
        return database;
    }
};

using Statement = std::unique_ptr<QxStatement>;

// Every row of the first column as text, "-" for rows whose text is missing.
std::string column0(QxStatement& statement)
{
    std::string rows;
    std::string value;
    while (statement.step())
        rows += (statement.getText(0, value, "-") ? value : "-") + ";";
    return rows;
}

} // namespace

TEST_F(SQLiteDatabaseTest, MissingFilesDoNotOpenInEitherMode)
{
    TempDir dir;
    for (int mode : {int(QxSQLiteDatabase::eReadOnly), int(QxSQLiteDatabase::eReadWrite), 7}) {
        QxSQLiteDatabase database;
        EXPECT_FALSE(database.open(dir.file("missing.db"), mode)) << mode;
        EXPECT_EQ(database.getLastResult(), SQLITE_CANTOPEN) << mode;
        EXPECT_FALSE(database.isOpen());
        EXPECT_FALSE(database.getErrorMessage().empty());
        EXPECT_EQ(database.prepare("SELECT 1"), nullptr);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.db")));
}

// Read-only files are read but never written; read-write files take writes.
TEST_F(SQLiteDatabaseTest, FilesOpenInTheirMode)
{
    TempDir dir;
    const std::string path = dir.file("places.db");
    ASSERT_TRUE(writeSqlDatabase(path, sPlaces));
    struct Case
    {
        int mode;
        bool writes;
    };
    for (const Case c : {Case{QxSQLiteDatabase::eReadOnly, false}, Case{QxSQLiteDatabase::eReadWrite, true}}) {
        QxSQLiteDatabase database;
        ASSERT_TRUE(database.open(path, c.mode)) << database.getErrorMessage();
        Statement count(database.prepare("SELECT count(*) FROM pois"));
        ASSERT_TRUE(count && count->step());
        int32_t rows = 0;
        EXPECT_TRUE(count->getInt(0, rows, -1));
        Statement insert(database.prepare("INSERT INTO pois(poiID) VALUES('d4')"));
        ASSERT_TRUE(insert);
        EXPECT_EQ(insert->execute(), c.writes) << c.mode;
        EXPECT_EQ(insert->getLastResult(), c.writes ? SQLITE_DONE : SQLITE_READONLY);
        EXPECT_EQ(database.getLastInsertRowId(), c.writes ? rows + 1 : 0);
    }
}

// An image opens in memory, read in place in read-only mode; a writable connection works on its own copy,
// so the buffer's bytes never change. Buffers without bytes open nothing and change nothing.
TEST_F(SQLiteDatabaseTest, ImagesOpenFromBuffers)
{
    const std::string bytes = sqlImageBytes(sPlaces);
    QxRefPtr<QxDataBuffer> image = dataBufferOf(bytes);
    for (int mode : {QxSQLiteDatabase::eReadOnly, QxSQLiteDatabase::eReadWrite}) {
        QxSQLiteDatabase database;
        ASSERT_TRUE(database.openFromBuffer(image.get(), mode)) << database.getErrorMessage();
        Statement insert(database.prepare("INSERT INTO pois(poiID) VALUES('d4')"));
        ASSERT_TRUE(insert);
        EXPECT_EQ(insert->execute(), mode == QxSQLiteDatabase::eReadWrite);
        insert.reset();
        Statement ids(database.prepare("SELECT poiID FROM pois ORDER BY poiID"));
        ASSERT_TRUE(ids);
        EXPECT_EQ(column0(*ids), mode == QxSQLiteDatabase::eReadWrite ? "a1;b2;c3;d4;" : "a1;b2;c3;");
        ids.reset();
        database.close();
        EXPECT_FALSE(database.isOpen());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(image->getData()), image->getSize()), bytes);
    }

    QxSQLiteDatabase database;
    EXPECT_FALSE(database.open("/nonexistent/places.db", QxSQLiteDatabase::eReadOnly));
    QxRefPtr<QxDataBuffer> noBytes(new QxDataBuffer());
    QxRefPtr<QxDataBuffer> zeroBytes(new QxDataBuffer());
    zeroBytes->copyData("", 0);
    for (QxDataBuffer* buffer : {static_cast<QxDataBuffer*>(nullptr), noBytes.get(), zeroBytes.get()}) {
        EXPECT_FALSE(database.openFromBuffer(buffer, QxSQLiteDatabase::eReadOnly));
        EXPECT_EQ(database.getLastResult(), SQLITE_CANTOPEN);
        EXPECT_FALSE(database.isOpen());
    }
}

// Images that are no sound database do not open at all: a clear code and message, and nothing to read.
TEST_F(SQLiteDatabaseTest, DamagedImagesDoNotOpen)
{
    std::string big = "CREATE TABLE pois(poiID TEXT, name TEXT);CREATE INDEX byName ON pois(name);";
    for (int row = 0; row < 400; ++row)
        big += "INSERT INTO pois VALUES('p" + std::to_string(row) + "', 'place number " + std::to_string(row) +
               " with a name long enough to fill pages');";
    const std::string sound = sqlImageBytes(big);
    ASSERT_GT(sound.size(), 16u * 4096u);
    std::mt19937 random(17);
    std::string noise(sound.size(), '\0');
    for (char& byte : noise)
        byte = static_cast<char>(random());
    std::string brokenPage = sound;
    for (size_t i = 5 * 4096 + 8; i < 5 * 4096 + 200; ++i)
        brokenPage[i] = static_cast<char>(random());
    std::string header = sound;
    header[28] = '\x7f'; // the page count in the header, far beyond the file

    struct Case
    {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"random bytes", noise},
        {"text", "this is not a database, only some text"},
        {"header only", sound.substr(0, 100)},
        {"first page only", sound.substr(0, 4096)},
        {"cut in half", sound.substr(0, sound.size() / 2)},
        {"last page missing", sound.substr(0, sound.size() - 4096)},
        {"damaged page", brokenPage},
        {"page count past the end", header},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QxSQLiteDatabase database;
        EXPECT_FALSE(database.openFromBuffer(dataBufferOf(c.bytes).get(), QxSQLiteDatabase::eReadOnly));
        EXPECT_FALSE(database.isOpen());
        const int code = database.getLastResult();
        EXPECT_TRUE(code == SQLITE_CORRUPT || code == SQLITE_NOTADB) << code;
        EXPECT_FALSE(database.getErrorMessage().empty());
        EXPECT_EQ(Statement(database.prepare("SELECT * FROM pois")), nullptr);
    }

    // The sound image opens, so the cases fail for their damage alone.
    QxSQLiteDatabase database;
    EXPECT_TRUE(database.openFromBuffer(dataBufferOf(sound).get(), QxSQLiteDatabase::eReadOnly))
        << database.getErrorMessage();
}

// What a downloaded image's schema would run is off in read-only connections: its views (one could make
// any read work without end) and its triggers; its tables read as usual. Writable connections keep both.
TEST_F(SQLiteDatabaseTest, ViewsAndTriggersOfReadOnlyImagesDoNotRun)
{
    const std::string sql =
        std::string(sPlaces) +
        "CREATE VIEW endless AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
        "SELECT max(i) FROM n;"
        "CREATE VIEW names AS SELECT name FROM pois;"
        "CREATE TABLE log(text TEXT);"
        "CREATE TRIGGER logged AFTER INSERT ON pois BEGIN INSERT INTO log VALUES('x'); END;";
    std::unique_ptr<QxSQLiteDatabase> database = openImage(sql);
    for (const char* view : {"SELECT * FROM endless", "SELECT * FROM names"}) {
        EXPECT_EQ(Statement(database->prepare(view)), nullptr) << view;
        EXPECT_EQ(database->getLastResult(), SQLITE_ERROR) << view;
    }
    Statement table(database->prepare("SELECT poiID FROM pois"));
    ASSERT_TRUE(table);
    EXPECT_EQ(column0(*table), "a1;b2;c3;");

    QxSQLiteDatabase writable;
    ASSERT_TRUE(writable.openFromBuffer(sqlImage(sql).get(), QxSQLiteDatabase::eReadWrite));
    Statement insert(writable.prepare("INSERT INTO pois(poiID) VALUES('d4')"));
    ASSERT_TRUE(insert && insert->execute());
    Statement names(writable.prepare("SELECT count(*) FROM names"));
    Statement log(writable.prepare("SELECT text FROM log"));
    ASSERT_TRUE(names && log);
    EXPECT_EQ(column0(*names), "4;");
    EXPECT_EQ(column0(*log), "x;");
}

// A failed prepare gives no statement and keeps the code and message on the database; text without a
// statement prepares to nothing.
TEST_F(SQLiteDatabaseTest, FailedPreparesKeepTheirCode)
{
    std::unique_ptr<QxSQLiteDatabase> database = openImage(sPlaces);
    for (const char* sql : {"SELECT * FROM missing", "SELEC 1", "", "-- nothing"}) {
        EXPECT_EQ(database->prepare(sql), nullptr) << sql;
        EXPECT_EQ(database->getLastResult(), SQLITE_ERROR) << sql;
    }
    EXPECT_EQ(database->prepare("SELECT * FROM missing"), nullptr);
    EXPECT_NE(database->getErrorMessage().find("missing"), std::string::npos) << database->getErrorMessage();
    Statement good(database->prepare("SELECT 1"));
    EXPECT_TRUE(good);
    EXPECT_EQ(database->getLastResult(), SQLITE_OK);
}

// Columns are found by their exact result name, once: the first of two equal names, never a qualified
// one; unknown names stay unknown and every getter then gives its default.
TEST_F(SQLiteDatabaseTest, ColumnsAreFoundByNameAndCached)
{
    std::unique_ptr<QxSQLiteDatabase> database =
        openImage(std::string(sPlaces) + "CREATE TABLE floors(floor INTEGER, name TEXT);"
                                         "INSERT INTO floors VALUES(2, 'Second');");
    Statement statement(database->prepare(
        "SELECT p.poiID, p.name, f.name, p.floor FROM pois p JOIN floors f ON f.floor = p.floor"));
    ASSERT_TRUE(statement);
    struct Case
    {
        const char* name;
        int index;
    };
    const Case cases[] = {{"poiID", 0}, {"name", 1}, {"floor", 3},   {"p.poiID", -1},
                          {"NAME", -1}, {"", -1},    {"missing", -1}};
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases)
            EXPECT_EQ(statement->getColumnIndex(c.name), c.index) << c.name << " " << round;

    ASSERT_TRUE(statement->step());
    std::string text = "x";
    double real = 9.0;
    float single = 9.0f;
    int32_t integer = 9;
    uint32_t natural = 9;
    const int missing = statement->getColumnIndex("missing");
    EXPECT_FALSE(statement->getText(missing, text, "default"));
    EXPECT_FALSE(statement->getDouble(missing, real, -1.0));
    EXPECT_FALSE(statement->getFloat(missing, single, -2.0f));
    EXPECT_FALSE(statement->getInt(missing, integer, -3));
    EXPECT_FALSE(statement->getUInt(missing, natural, 4u));
    EXPECT_EQ(text, "default");
    EXPECT_EQ(real, -1.0);
    EXPECT_EQ(single, -2.0f);
    EXPECT_EQ(integer, -3);
    EXPECT_EQ(natural, 4u);
    EXPECT_EQ(statement->getLastResult(), SQLITE_ROW);
    // A column past the last is no column either.
    EXPECT_FALSE(statement->getInt(4, integer, -5));
    EXPECT_EQ(integer, -5);
    EXPECT_EQ(statement->getLastResult(), SQLITE_RANGE);
    EXPECT_TRUE(statement->getText(statement->getColumnIndex("name"), text, "-"));
    EXPECT_EQ(text, "Kiosk");
}

// Values read with their types; SQL NULL reads as 0 for numbers but as missing text; text ends at its
// first NUL; reads before the first row, past the last or after a reset give the defaults.
TEST_F(SQLiteDatabaseTest, GettersReadRowsAndNulls)
{
    std::unique_ptr<QxSQLiteDatabase> database = openImage(sPlaces);
    Statement statement(database->prepare("SELECT poiID, name, floor, height, code FROM pois ORDER BY poiID"));
    ASSERT_TRUE(statement);
    int32_t integer = 0;
    EXPECT_FALSE(statement->getInt(2, integer, -7));
    EXPECT_EQ(integer, -7);

    struct Row
    {
        bool hasName;
        std::string name;
        int32_t floor;
        double height;
        uint32_t code;
    };
    const Row rows[] = {
        {true, "Kiosk", 2, 1.5, 4000000000u}, {false, "none", 0, 0.0, 0u}, {true, "Caf", -1, 2.25, 7u}};
    for (const Row& expected : rows) {
        ASSERT_TRUE(statement->step());
        std::string name;
        double height = -1.0;
        float heightFloat = -1.0f;
        uint32_t code = 1;
        EXPECT_EQ(statement->getText(1, name, "none"), expected.hasName);
        EXPECT_EQ(name, expected.name);
        EXPECT_TRUE(statement->getInt(2, integer, 99));
        EXPECT_EQ(integer, expected.floor);
        EXPECT_TRUE(statement->getDouble(3, height, 99.0));
        EXPECT_EQ(height, expected.height);
        EXPECT_TRUE(statement->getFloat(3, heightFloat, 99.0f));
        EXPECT_EQ(heightFloat, float(expected.height));
        EXPECT_TRUE(statement->getUInt(4, code, 99));
        EXPECT_EQ(code, expected.code);
    }
    EXPECT_FALSE(statement->step());
    EXPECT_EQ(statement->getLastResult(), SQLITE_DONE);
    EXPECT_FALSE(statement->getInt(2, integer, -8));
    EXPECT_EQ(integer, -8);
    EXPECT_TRUE(statement->execute());

    statement->reset();
    EXPECT_EQ(statement->getLastResult(), SQLITE_OK);
    EXPECT_FALSE(statement->getInt(2, integer, -9));
    EXPECT_EQ(integer, -9);
    EXPECT_TRUE(statement->execute());
}

// A row's values stay readable while other statements of the connection run, to their end or into an
// error: whether a read counts depends on its own statement.
TEST_F(SQLiteDatabaseTest, NestedQueriesDoNotSpoilTheOuterRow)
{
    std::unique_ptr<QxSQLiteDatabase> database = openImage(sPlaces);
    Statement outer(database->prepare("SELECT poiID, floor FROM pois WHERE poiID = 'a1'"));
    Statement inner(database->prepare("SELECT name FROM pois WHERE poiID = ?"));
    ASSERT_TRUE(outer && inner);
    ASSERT_TRUE(outer->step());
    ASSERT_TRUE(inner->bindText(1, "nobody"));
    EXPECT_FALSE(inner->step());
    EXPECT_FALSE(inner->bindInt(5, 1));
    EXPECT_EQ(database->prepare("SELECT * FROM missing"), nullptr);
    std::string id;
    int32_t floor = 0;
    EXPECT_TRUE(outer->getText(0, id, "-"));
    EXPECT_TRUE(outer->getInt(1, floor, -1));
    EXPECT_EQ(id, "a1");
    EXPECT_EQ(floor, 2);
}

// Bound values are values, never SQL; a failed binding keeps its code until the next step, even across
// later successful bindings.
TEST_F(SQLiteDatabaseTest, BindingsAreValuesAndFailuresKeepTheirCode)
{
    std::unique_ptr<QxSQLiteDatabase> database = openImage(sPlaces);
    Statement byId(database->prepare("SELECT poiID FROM pois WHERE poiID = ?1"));
    ASSERT_TRUE(byId);
    struct Case
    {
        std::string id;
        const char* rows;
    };
    const Case cases[] = {{"a1", "a1;"},
                          {"a1' OR '1'='1", ""},
                          {"x'); DROP TABLE pois;--", ""},
                          {"A1", ""},
                          {std::string("c3\0trailing", 11), "c3;"}};
    for (const Case& c : cases) {
        byId->reset();
        ASSERT_TRUE(byId->bindText(1, c.id));
        EXPECT_EQ(column0(*byId), c.rows) << c.id;
    }

    Statement byCode(database->prepare("SELECT poiID FROM pois WHERE code = ?1 OR floor = ?2 OR height = ?3"));
    ASSERT_TRUE(byCode);
    EXPECT_TRUE(byCode->bindUInt(1, 4000000000u));
    EXPECT_TRUE(byCode->bindNull(2));
    EXPECT_TRUE(byCode->bindDouble(3, 2.25));
    EXPECT_EQ(column0(*byCode), "a1;c3;");

    byCode->reset();
    for (int parameter : {0, 4, -1}) {
        EXPECT_FALSE(byCode->bindInt(parameter, 1)) << parameter;
        EXPECT_EQ(byCode->getLastResult(), SQLITE_RANGE);
    }
    EXPECT_TRUE(byCode->bindInt(2, -1));
    EXPECT_TRUE(byCode->bindUInt(1, 1));
    EXPECT_TRUE(byCode->bindDouble(3, 0.0));
    EXPECT_TRUE(byCode->bindText(1, "x"));
    EXPECT_TRUE(byCode->bindNull(1));
    EXPECT_EQ(byCode->getLastResult(), SQLITE_RANGE);
    EXPECT_EQ(column0(*byCode), "c3;");
    EXPECT_EQ(byCode->getLastResult(), SQLITE_DONE);
}
