/*
 * Writes small SQLite databases from SQL text and checks what the two map shape readers, one per
 * table layout, return for them. A test hands its script to a MapTestDatabase, makes a reader on
 * that database and compares the records as flat text through describe. Lookups of a single record
 * mostly start from untouched, whose marker values reveal a reader that writes to a record without
 * having a row for it. The readers' boolean result tells whether the query could run, not whether
 * it found anything.
 */
#include "MapTestDatabase.h"

#include "mapdata/QxMapShapeDAO.h"
#include "mapdata/QxMapShapeDAOV1.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The floor, type and name values here appear in none of the auxiliary columns of the shape rows
// below, so a reader that takes a place's column for a shape's gives a visibly different record.
const char* const sPois = "CREATE TABLE pois(poiID TEXT, floorID INTEGER, type INTEGER, name TEXT, url TEXT);"
                          "INSERT INTO pois VALUES('B1-01', 4, 2, 'Bakery', 'http://bakery');"
                          "INSERT INTO pois VALUES('B1-02', 4, 3, 'Books', '');"
                          "INSERT INTO pois VALUES('B1-03', 5, 3, 'Cafe', '');";

// Layout 0: ID, poiID, routeID, then the two auxiliary columns, whose names the readers do not know.
const std::string sShapes0 =
    std::string(sPois) +
    "CREATE TABLE mapShapes(ID INTEGER PRIMARY KEY, poiID TEXT, routeID INTEGER, kind INTEGER, note TEXT,"
    " spatialReference TEXT);"
    "INSERT INTO mapShapes VALUES(1, 'B1-01', 7, 11, 'north', 'floors/0/1');"
    "INSERT INTO mapShapes VALUES(2, 'B1-02', 7, 12, 'south', 'floors/0/2/0-35');"
    "INSERT INTO mapShapes VALUES(3, 'B1-03', 7, 13, NULL, 'floors/0/3');";

// Layout 1: no route ID, the auxiliary columns one place earlier. Shape 4 belongs to no place of pois.
const std::string sShapes1 =
    std::string(sPois) + "CREATE TABLE tableVersions(tableName TEXT, version INTEGER);"
                         "INSERT INTO tableVersions VALUES('mapShapes', 1);"
                         "CREATE TABLE mapShapes(ID INTEGER PRIMARY KEY, poiID TEXT, extra INTEGER, label TEXT,"
                         " spatialReference TEXT);"
                         "INSERT INTO mapShapes VALUES(1, 'B1-01', 21, 'a', 'walls/2/9');"
                         "INSERT INTO mapShapes VALUES(2, 'B1-02', 22, 'b', 'walls/2/10/3-17');"
                         "INSERT INTO mapShapes VALUES(4, 'gone', 24, 'd', 'walls/2/12');";

// Joins all five fields with bars, so one string comparison covers the whole record. An empty text
// still keeps its place: shape 3 of layout 0, whose note is NULL, reads "B1-03|7|13||floors/0/3".
std::string describe(const QxMapShapeRecord& record)
{
    return record.mPoiID + "|" + std::to_string(record.mRouteID) + "|" + std::to_string(record.mAuxNumber) + "|" +
           record.mAuxText + "|" + record.mSpatialReference;
}

// Keeps the order of the records, so comparing the result also checks how many rows came back and
// in which sequence.
std::vector<std::string> describe(const std::vector<QxMapShapeRecord>& records)
{
    std::vector<std::string> described;
    for (const QxMapShapeRecord& record : records)
        described.push_back(describe(record));
    return described;
}

// The markers match no row of the fixtures. The two auxiliary fields are not set and keep what a
// new record holds, so compare against another untouched record rather than a literal.
QxMapShapeRecord untouched()
{
    QxMapShapeRecord record;
    record.mPoiID = "before";
    record.mRouteID = 99;
    record.mSpatialReference = "before/0/0";
    return record;
}

// Returns either reader through the base type, so one test body can run on both layouts; any
// number other than 1 gives the layout 0 reader. The reader is handed a pointer into the fixture,
// so the fixture must be declared first and outlive it.
std::unique_ptr<QxMapShapeDAO> readerOf(MapTestDatabase& fixture, int layout)
{
    if (layout == 1)
        return std::make_unique<QxMapShapeDAOV1>(&fixture.database());
    return std::make_unique<QxMapShapeDAO>(&fixture.database());
}

} // namespace

TEST(MapShapeReader, EachLayoutReadsItsOwnColumnPositions)
{
    struct Case
    {
        int layout;
        std::string sql;
        std::vector<std::string> records;
        uint32_t count;
    };
    const Case cases[] = {
        // Layout 0 counts distinct route IDs: three rows share one.
        {0,
         sShapes0,
         {"B1-01|7|11|north|floors/0/1", "B1-02|7|12|south|floors/0/2/0-35", "B1-03|7|13||floors/0/3"},
         1},
        // Layout 1 has no route ID; it counts rows.
        {1, sShapes1, {"B1-01|0|21|a|walls/2/9", "B1-02|0|22|b|walls/2/10/3-17", "gone|0|24|d|walls/2/12"}, 3},
    };
    for (const Case& c : cases) {
        MapTestDatabase fixture(c.sql);
        std::unique_ptr<QxMapShapeDAO> reader = readerOf(fixture, c.layout);
        // Starts with two blank records to show that the call replaces the content: if it
        // appended, three rows would give five records.
        std::vector<QxMapShapeRecord> records(2);
        EXPECT_TRUE(reader->getAllShapes(records)) << c.layout;
        EXPECT_EQ(describe(records), c.records) << c.layout;
        EXPECT_EQ(reader->getNumberOfShapes(), c.count) << c.layout;
    }
}

TEST(MapShapeReader, ByIDAndByPlaceReadTheShapesColumnsNotThePlaces)
{
    struct Case
    {
        int layout;
        std::string sql;
        uint32_t id;
        std::string placeID;
        std::string record;
    };
    const Case cases[] = {
        {0, sShapes0, 2, "B1-02", "B1-02|7|12|south|floors/0/2/0-35"},
        // The layout-1 queries join the place: its columns of the same row must not be taken for the shape's.
        {1, sShapes1, 2, "B1-02", "B1-02|0|22|b|walls/2/10/3-17"},
    };
    for (const Case& c : cases) {
        MapTestDatabase fixture(c.sql);
        std::unique_ptr<QxMapShapeDAO> reader = readerOf(fixture, c.layout);
        // In layout 1 the expected route ID is 0, so the reader has to overwrite the marker 99
        // even though its table has no such column.
        QxMapShapeRecord byID = untouched();
        EXPECT_TRUE(reader->getShapeByID(c.id, byID));
        EXPECT_EQ(describe(byID), c.record) << c.layout;
        // A fresh record, so that this lookup cannot pass on values left by the one by ID.
        QxMapShapeRecord byPlace = untouched();
        EXPECT_TRUE(reader->getShapeByPlaceID(c.placeID, byPlace));
        EXPECT_EQ(describe(byPlace), c.record) << c.layout;
    }
}

TEST(MapShapeReader, AQueryWithoutARowLeavesTheRecordAndAMissingTableFails)
{
    const std::string before = describe(untouched());
    {
        MapTestDatabase fixture(sShapes1);
        QxMapShapeDAOV1 reader(&fixture.database());
        QxMapShapeRecord record = untouched();
        // Shape 4's place is not in pois: layout 1 finds only placed shapes.
        EXPECT_TRUE(reader.getShapeByID(4, record));
        EXPECT_TRUE(reader.getShapeByID(77, record));
        // Differs from the stored 'B1-01' only in case, which is enough not to match.
        EXPECT_TRUE(reader.getShapeByPlaceID("b1-01", record));
        EXPECT_EQ(describe(record), before);
    }
    {
        // Only pois exists here, so queries on mapShapes cannot be prepared and give false, where
        // the lookups above ran, matched nothing and gave true.
        MapTestDatabase fixture(sPois);
        QxMapShapeDAO reader(&fixture.database());
        QxMapShapeRecord record = untouched();
        EXPECT_FALSE(reader.getShapeByID(1, record));
        EXPECT_FALSE(reader.getShapeByPlaceID("B1-01", record));
        EXPECT_EQ(describe(record), before);
        // The count has no way to report a failure: a missing table gives 0, just as an empty one
        // does.
        EXPECT_EQ(reader.getNumberOfShapes(), 0u);
        // Unlike the single-record lookups, the list is emptied even when the query fails, so the
        // three records put in here must be gone.
        std::vector<QxMapShapeRecord> records(3);
        EXPECT_FALSE(reader.getAllShapes(records));
        EXPECT_TRUE(records.empty());
        // The map, in contrast, keeps its entry on failure, because this call adds to what the
        // caller already has.
        std::map<std::string, std::string> placeIDs{{"kept/0/0", "kept"}};
        EXPECT_FALSE(reader.getPlaceIDsBySpatialReference(placeIDs));
        EXPECT_EQ(placeIDs.size(), 1u);
    }
}

TEST(MapShapeReader, PlacesBySpatialReferenceAddToTheMapAndTheLastRowWins)
{
    // Shapes 1 and 2 share the reference 'floors/0/1', so they compete for one key of the map, and
    // the place of shape 2, 'B1-02', must remain.
    MapTestDatabase fixture(std::string(sPois) +
                            "CREATE TABLE mapShapes(ID INTEGER PRIMARY KEY, poiID TEXT, routeID INTEGER,"
                            " kind INTEGER, note TEXT, spatialReference TEXT);"
                            "INSERT INTO mapShapes VALUES(1, 'B1-01', 1, 0, '', 'floors/0/1');"
                            "INSERT INTO mapShapes VALUES(2, 'B1-02', 2, 0, '', 'floors/0/1');"
                            "INSERT INTO mapShapes VALUES(3, 'B1-03', 3, 0, '', 'floors/0/4');");
    QxMapShapeDAO reader(&fixture.database());
    // One key that no row mentions and one that shape 3 carries: the first must survive, and the
    // second must change from "old" to 'B1-03'.
    std::map<std::string, std::string> placeIDs{{"kept/0/0", "kept"}, {"floors/0/4", "old"}};
    EXPECT_TRUE(reader.getPlaceIDsBySpatialReference(placeIDs));
    const std::map<std::string, std::string> expected{
        {"kept/0/0", "kept"}, {"floors/0/1", "B1-02"}, {"floors/0/4", "B1-03"}};
    EXPECT_EQ(placeIDs, expected);
}

TEST(MapShapeReader, AnEmptyTableReadsAsNoShapes)
{
    // There is no pois table, so these three layout 0 calls must work from mapShapes alone. The
    // table exists but has no rows, which counts as success, unlike a missing table.
    MapTestDatabase fixture("CREATE TABLE mapShapes(ID INTEGER PRIMARY KEY, poiID TEXT, routeID INTEGER,"
                            " kind INTEGER, note TEXT, spatialReference TEXT);");
    QxMapShapeDAO reader(&fixture.database());
    EXPECT_EQ(reader.getNumberOfShapes(), 0u);
    std::vector<QxMapShapeRecord> records(1);
    EXPECT_TRUE(reader.getAllShapes(records));
    EXPECT_TRUE(records.empty());
    std::map<std::string, std::string> placeIDs;
    EXPECT_TRUE(reader.getPlaceIDsBySpatialReference(placeIDs));
    EXPECT_TRUE(placeIDs.empty());
}

TEST(MapShapeReader, PlaceIDsAreComparedExactlyAndNeverRunAsSQL)
{
    // SQL writes a quote inside a literal as two, so the stored ID is O'Brien's with single
    // quotes.
    const std::string sql = sShapes0 + "INSERT INTO mapShapes VALUES(9, 'O''Brien''s', 9, 0, '', 'floors/1/1');";
    for (int layout : {0, 1}) {
        MapTestDatabase fixture(layout == 0 ? sql : sShapes1);
        std::unique_ptr<QxMapShapeDAO> reader = readerOf(fixture, layout);
        // The last two would match 'B1-01' and its neighbours if the ID were compared with LIKE,
        // where _ stands for one character and % for any run of them.
        for (const char* hostile : {"1 OR 1=1", "x'); DROP TABLE pois;--", "' OR '1'='1", "B1-0_", "B1-0%"}) {
            QxMapShapeRecord record = untouched();
            EXPECT_TRUE(reader->getShapeByPlaceID(hostile, record)) << hostile;
            EXPECT_EQ(describe(record), describe(untouched())) << hostile;
        }
        // Asked on the same read-write connection the reader used, so a statement smuggled in
        // through an ID would show as a changed count.
        EXPECT_EQ(fixture.scalar("SELECT count(*) FROM pois"), "3");
        // Layout 0 has its three rows plus the O'Brien's row added above; layout 1 has just its
        // own three.
        EXPECT_EQ(fixture.scalar("SELECT count(*) FROM mapShapes"), layout == 0 ? "4" : "3");
    }
    // The counterpart to the loop: an ID containing quotes must still be found when a row really
    // has it.
    MapTestDatabase fixture(sql);
    QxMapShapeDAO reader(&fixture.database());
    QxMapShapeRecord record;
    EXPECT_TRUE(reader.getShapeByPlaceID("O'Brien's", record));
    EXPECT_EQ(record.mSpatialReference, "floors/1/1");
}

TEST(MapShapeReader, ATableOfThatNameWithOtherColumnsReadsAsDefaults)
{
    for (int layout : {0, 1}) {
        MapTestDatabase fixture("CREATE TABLE pois(poiID TEXT);"
                                "CREATE TABLE mapShapes(a INTEGER, b BLOB);"
                                "INSERT INTO mapShapes VALUES(1, x'00ff');"
                                "INSERT INTO mapShapes VALUES(NULL, NULL);");
        std::unique_ptr<QxMapShapeDAO> reader = readerOf(fixture, layout);
        std::vector<QxMapShapeRecord> records;
        EXPECT_TRUE(reader->getAllShapes(records));
        // Two rows give two records, with empty texts and zero numbers, although the first row
        // holds a 1 and a blob.
        EXPECT_EQ(describe(records), std::vector<std::string>(2, "|0|0||")) << layout;
        // The count is 0 while the list has two records, so it must not be used to predict the
        // size of the list.
        EXPECT_EQ(reader->getNumberOfShapes(), 0u) << layout;
        // The by-ID queries name columns the table lacks: they do not prepare.
        QxMapShapeRecord record = untouched();
        EXPECT_FALSE(reader->getShapeByID(1, record)) << layout;
        EXPECT_EQ(describe(record), describe(untouched()));
    }
}
