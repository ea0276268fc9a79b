/*
 * Checks that label boxes stored in several generations of one SQLite table come out as the same
 * record. SQL texts build small databases, readerFor and labelQuery pair each table version with
 * its reader and query, and the static readLabelBB steps the query and fills the latest record row
 * by row. Other tests call the lookups by ID and place, the row count and readRow directly on a
 * reader. The fixtures hold the same two boxes, P1 complete and P2 mostly zero or NULL, so
 * expectations differ only where a layout lacks a column or finds the value elsewhere.
 */
#include "map/MapTableDatabase.h"

#include "mapdata/QxMapLabelBBDAO.h"
#include "mapdata/QxMapLabelBBDAOV2.h"
#include "mapdata/QxMapLabelBBDAOV3.h"
#include "mapdata/QxMapLabelBBDAOV4.h"
#include "mapdata/QxMapLabelBBRecord.h"
#include "mapdata/QxMapLabelBBRecordV2.h"
#include "mapdata/QxMapLabelBBRecordV3.h"
#include "mapdata/QxStatement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// One box per layout: place P1's box of lod 0, 4 wide and 2 high, its top-left corner at (10, 20), so its
// centre at (12, 19); a second box of place P2 whose place has no floor. Red opaque text: FF 00 00 FF.
const char* const mscLayout0 = R"(
CREATE TABLE mapLabelBBs (ID INTEGER, poiID TEXT, datasetID INTEGER, lod INTEGER, type TEXT, leftX REAL,
                          topY REAL, altitude REAL, width REAL, height REAL, priority INTEGER);
INSERT INTO mapLabelBBs VALUES (1, 'P1', 2, 0, 'text', 10, 20, 1.5, 4, 2, 1);
INSERT INTO mapLabelBBs VALUES (2, 'P2', 2, 1, 'icon', 0, 0, 0, 0, 0, 2);
)";
// Adds fontColor to the corner layout. P2 stores NULL there, which is a different case from a
// table without the column: the former reads as 0, the latter as 255.
const char* const mscLayout2 = R"(
CREATE TABLE mapLabelBBs (ID INTEGER, poiID TEXT, datasetID INTEGER, lod INTEGER, type TEXT, leftX REAL,
                          topY REAL, altitude REAL, width REAL, height REAL, priority INTEGER, fontColor INTEGER);
INSERT INTO mapLabelBBs VALUES (1, 'P1', 2, 0, 'text', 10, 20, 1.5, 4, 2, 1, 4278190335);
INSERT INTO mapLabelBBs VALUES (2, 'P2', 2, 1, 'icon', 0, 0, 0, 0, 0, 2, NULL);
)";
// The centre replaces the top-left corner, so P1 stores 12, 19 directly and a reader must not
// shift it again. The name column holds the floor's name, not the place's.
const char* const mscLayout3 = R"(
CREATE TABLE mapLabelBBs (ID INTEGER, poiID TEXT, datasetID INTEGER, lod INTEGER, type TEXT, centerX REAL,
                          centerY REAL, altitude REAL, width REAL, height REAL, priority INTEGER,
                          fontColor INTEGER, angleInDegrees REAL, name TEXT);
INSERT INTO mapLabelBBs VALUES (1, 'P1', 2, 0, 'text', 12, 19, 1.5, 4, 2, 1, 4278190335, 30, 'floor A');
INSERT INTO mapLabelBBs VALUES (2, 'P2', 2, 1, 'icon', 0, 0, 0, 0, 0, 2, NULL, NULL, NULL);
)";
// The box no longer carries a dataset or a floor; both floor ID and floor name are reached through
// pois. P2 points at floor 99, which has no row in floors, and pois has its own type and name
// columns that clash with those of a box or floor if a join selects too much.
const char* const mscLayout4 = R"(
CREATE TABLE pois (poiID TEXT, floorID INTEGER, type INTEGER, name TEXT);
INSERT INTO pois VALUES ('P1', 5, 7, 'Cafe'), ('P2', 99, 8, 'Shop');
CREATE TABLE floors (ID INTEGER, name TEXT, zmin REAL, zmax REAL);
INSERT INTO floors VALUES (5, 'floor A', 0, 4);
CREATE TABLE mapLabelBBs (ID INTEGER, poiID TEXT, lod INTEGER, type TEXT, centerX REAL, centerY REAL,
                          altitude REAL, width REAL, height REAL, priority INTEGER, fontColor INTEGER,
                          angleInDegrees REAL);
INSERT INTO mapLabelBBs VALUES (1, 'P1', 0, 'text', 12, 19, 1.5, 4, 2, 1, 4278190335, 30);
INSERT INTO mapLabelBBs VALUES (2, 'P2', 1, 'icon', 0, 0, 0, 0, 0, 2, NULL, NULL);
)";

// The query that the map data runs over label boxes of the floor layouts.
const char* const mscFloorLabelQuery =
    "SELECT mapLabelBBS.*, floors.ID AS floorID, floors.name AS floorName FROM mapLabelBBs LEFT JOIN pois ON "
    "mapLabelBBs.poiID = pois.poiID LEFT JOIN floors ON pois.floorID = floors.ID WHERE pois.poiID NOT NULL;";

// Equals the 4278190335 written in the SQL. It exceeds 2147483647, so a reader that went through a
// signed 32-bit value could not carry it unchanged. Red is the top byte and alpha the lowest,
// which makes 255 opaque black.
constexpr uint32_t mscRed = 0xFF0000FFu;

// The reader of each version of the table, as the map databases choose it.
std::unique_ptr<QxMapLabelBBDAO> readerFor(unsigned version, QxSQLiteDatabase* database)
{
    switch (version) {
    case 0:
    case 1:
        return std::make_unique<QxMapLabelBBDAO>(database);
    case 2:
        return std::make_unique<QxMapLabelBBDAOV2>(database);
    case 3:
        return std::make_unique<QxMapLabelBBDAOV3>(database);
    // Takes 4 and 5, and would also take any higher number, so the refusal of version 6 has to
    // come from readLabelBB itself.
    default:
        return std::make_unique<QxMapLabelBBDAOV4>(database);
    }
}

// Valid for versions 0 to 5 only, as the index is not checked. Versions 0 and 1 share a layout,
// and so do 4 and 5.
const char* layoutOf(unsigned version)
{
    const char* const layouts[] = {mscLayout0, mscLayout0, mscLayout2, mscLayout3, mscLayout4, mscLayout4};
    return layouts[version];
}

std::unique_ptr<QxStatement> labelQuery(unsigned version, QxSQLiteDatabase* database)
{
    // The caller owns the statement, and a failed prepare gives null. From version 4 the join
    // selects only the box's columns plus floorID and floorName, so the place's type stays out.
    // The left join to floors keeps P2 with NULL floor columns, while boxes whose place is not in
    // pois are dropped.
    return std::unique_ptr<QxStatement>(
        database->prepare(version >= 4 ? mscFloorLabelQuery : "SELECT * FROM mapLabelBBs;"));
}

} // namespace

TEST(MapLabelBBDAO, EveryVersionReadsTheSameBoxIntoTheLatestRecord)
{
    // One row per version, indexed by the version number, holding just the fields whose value
    // depends on the layout.
    struct Expected
    {
        // The dataset 2 up to version 3, then the floor 5 that P1's place names.
        int32_t datasetOrFloorID;
        uint32_t fontColor;
        float angle;
        const char* name;
    };
    const Expected expected[] = {
        {2, 255, 0.0f, ""},
        {2, 255, 0.0f, ""},
        {2, mscRed, 0.0f, ""},
        {2, mscRed, 30.0f, "floor A"},
        {5, mscRed, 30.0f, "floor A"},
        {5, mscRed, 30.0f, "floor A"},
    };
    for (unsigned version = 0; version <= 5; ++version) {
        SCOPED_TRACE(version);
        MapTableDatabase database(layoutOf(version));
        std::unique_ptr<QxMapLabelBBDAO> reader = readerFor(version, database.get());
        // Declared after the database so that it is destroyed first, since locals go in reverse
        // order.
        std::unique_ptr<QxStatement> query = labelQuery(version, database.get());
        ASSERT_TRUE(query);

        QxMapLabelBBRecordV3 box;
        ASSERT_TRUE(QxMapLabelBBDAO::readLabelBB(reader.get(), version, query.get(), box));
        EXPECT_EQ(box.mPoiID, "P1");
        EXPECT_EQ(box.mDatasetOrFloorID, expected[version].datasetOrFloorID);
        EXPECT_EQ(box.mLod, 0);
        EXPECT_EQ(box.mType, "text");
        // For versions 0 to 2 this is computed from the corner: 10 + 4 / 2 = 12 across, and 20 - 2
        // / 2 = 19 down from the top, because y grows upwards.
        EXPECT_FLOAT_EQ(box.mCenterX, 12.0f);
        EXPECT_FLOAT_EQ(box.mCenterY, 19.0f);
        EXPECT_FLOAT_EQ(box.mAltitude, 1.5f);
        EXPECT_FLOAT_EQ(box.mWidth, 4.0f);
        EXPECT_FLOAT_EQ(box.mHeight, 2.0f);
        EXPECT_EQ(box.mPriority, 1);
        EXPECT_EQ(box.mFontColor, expected[version].fontColor);
        EXPECT_FLOAT_EQ(box.mAngleInDegrees, expected[version].angle);
        EXPECT_EQ(box.mName, expected[version].name);

        // The second box reads its NULLs as 0; after it the rows are over, so a reading loop ends.
        box.mName = "stale";
        // The same record is reused, so a field the reader skipped would still show P1's value or
        // the stale name.
        ASSERT_TRUE(QxMapLabelBBDAO::readLabelBB(reader.get(), version, query.get(), box));
        EXPECT_EQ(box.mPoiID, "P2");
        EXPECT_EQ(box.mPriority, 2);
        EXPECT_EQ(box.mName, "");
        EXPECT_EQ(box.mFontColor, version < 2 ? 255u : 0u);
        // Earlier layouts store dataset 2 for P2, so 0 is expected only where the floor comes from
        // the join.
        if (version >= 4) {
            EXPECT_EQ(box.mDatasetOrFloorID, 0) << "no floor joined";
        }
        EXPECT_FALSE(QxMapLabelBBDAO::readLabelBB(reader.get(), version, query.get(), box));
        // Running out of rows leaves the last record as it was.
        EXPECT_EQ(box.mPoiID, "P2");

        // Rewinds to the first row, so that the refusals below are due to the bad argument and not
        // to exhausted rows.
        query->reset();
        EXPECT_FALSE(QxMapLabelBBDAO::readLabelBB(reader.get(), 6, query.get(), box)) << "no reader for 6";
        EXPECT_FALSE(QxMapLabelBBDAO::readLabelBB(nullptr, version, query.get(), box));
        EXPECT_FALSE(QxMapLabelBBDAO::readLabelBB(reader.get(), version, nullptr, box));
        EXPECT_EQ(reader->getCount(), 2);
    }
}

TEST(MapLabelBBDAO, EachReaderFindsBoxesByIDAndPlaceInItsOwnRecord)
{
    {
        MapTableDatabase database(mscLayout0);
        QxMapLabelBBDAO reader(database.get());
        QxMapLabelBBRecord box;
        ASSERT_TRUE(reader.getByPoiID("P1", box));
        EXPECT_FLOAT_EQ(box.mLeftX, 10.0f);
        EXPECT_FLOAT_EQ(box.mTopY, 20.0f);
        EXPECT_EQ(box.mDatasetID, 2);
        ASSERT_TRUE(reader.getByID(2, box));
        EXPECT_EQ(box.mPoiID, "P2");
        // A lookup without a match must leave the record alone, so P2 from the lookup before is
        // still there after both misses. The second miss also shows that place IDs are
        // case-sensitive.
        EXPECT_FALSE(reader.getByID(3, box));
        EXPECT_FALSE(reader.getByPoiID("p1", box));
        EXPECT_EQ(box.mPoiID, "P2");
    }
    {
        MapTableDatabase database(mscLayout2);
        QxMapLabelBBDAOV2 reader(database.get());
        QxMapLabelBBRecordV2 box;
        ASSERT_TRUE(reader.getByID(1, box));
        EXPECT_EQ(box.mFontColor, mscRed);
        EXPECT_FLOAT_EQ(box.mLeftX, 10.0f);
        // A marker value no row holds: it survives only if the failed lookup writes nothing.
        box.mFontColor = 7;
        EXPECT_FALSE(reader.getByPoiID("P3", box));
        EXPECT_EQ(box.mFontColor, 7u);
    }
    {
        MapTableDatabase database(mscLayout3);
        QxMapLabelBBDAOV3 reader(database.get());
        QxMapLabelBBRecordV3 box;
        ASSERT_TRUE(reader.getByPoiID("P1", box));
        EXPECT_EQ(box.mName, "floor A");
        EXPECT_FLOAT_EQ(box.mAngleInDegrees, 30.0f);
        EXPECT_FALSE(reader.getByID(3, box));
        EXPECT_EQ(box.mName, "floor A");
    }
    {
        MapTableDatabase database(mscLayout4);
        QxMapLabelBBDAOV4 reader(database.get());
        QxMapLabelBBRecordV3 box;
        // Only the place is passed in, so the reader has to find the floor itself: 5 and "floor A"
        // are not in the box's own table.
        ASSERT_TRUE(reader.getByPoiID("P1", box));
        EXPECT_EQ(box.mType, "text") << "the place's type must not shadow the box's";
        EXPECT_EQ(box.mDatasetOrFloorID, 5);
        EXPECT_EQ(box.mName, "floor A");
        EXPECT_FLOAT_EQ(box.mCenterX, 12.0f);
        ASSERT_TRUE(reader.getByID(2, box));
        EXPECT_EQ(box.mType, "icon");
        EXPECT_EQ(box.mDatasetOrFloorID, 0);
        EXPECT_EQ(box.mName, "");
        EXPECT_EQ(reader.getCount(), 2);
    }
}

// The connection's last result is shared by its statements. Reading must judge by its own step, or
// one failed prepare elsewhere would end a loop over perfectly good rows.
TEST(MapLabelBBDAO, AFailedPrepareElsewhereDoesNotStopTheRows)
{
    for (unsigned version : {0u, 2u, 3u, 4u}) {
        SCOPED_TRACE(version);
        MapTableDatabase database(layoutOf(version));
        std::unique_ptr<QxMapLabelBBDAO> reader = readerFor(version, database.get());
        std::unique_ptr<QxStatement> query = labelQuery(version, database.get());
        EXPECT_EQ(database.get()->prepare("SELECT datasetID FROM nowhere;"), nullptr);
        ASSERT_NE(database.get()->getLastResult(), 0);

        QxMapLabelBBRecordV3 box;
        EXPECT_TRUE(QxMapLabelBBDAO::readLabelBB(reader.get(), version, query.get(), box));
        // Tables of versions 3 and 4 have no leftX or topY, yet the corner record's lookup by ID
        // must still find box 2.
        QxMapLabelBBRecord corner;
        EXPECT_TRUE(reader->getByID(2, corner));
    }
}

// Column positions belong to a statement, not to the reader. Reading two statements in turn fails
// if positions found for one are kept for the other: poiID is column 1 in the first and column 4
// in the second.
TEST(MapLabelBBDAO, OneReaderServesStatementsOfDifferentColumnOrders)
{
    MapTableDatabase database(mscLayout3);
    QxMapLabelBBDAOV3 reader(database.get());
    std::unique_ptr<QxStatement> stored(database.get()->prepare("SELECT * FROM mapLabelBBs ORDER BY ID;"));
    std::unique_ptr<QxStatement> reordered(database.get()->prepare(
        "SELECT name, angleInDegrees, centerY, centerX, poiID FROM mapLabelBBs ORDER BY ID DESC;"));

    QxMapLabelBBRecordV3 box;
    ASSERT_TRUE(reader.readRow(stored.get(), box));
    EXPECT_EQ(box.mPoiID, "P1");
    ASSERT_TRUE(reader.readRow(reordered.get(), box));
    EXPECT_EQ(box.mPoiID, "P2");
    // P1 left a width of 4 in this record, so 0 means that an absent column resets its field.
    EXPECT_EQ(box.mWidth, 0.0f) << "a column the statement does not have";
    ASSERT_TRUE(reader.readRow(reordered.get(), box));
    EXPECT_EQ(box.mPoiID, "P1");
    EXPECT_EQ(box.mName, "floor A");
    EXPECT_FLOAT_EQ(box.mCenterX, 12.0f);
    ASSERT_TRUE(reader.readRow(stored.get(), box));
    EXPECT_EQ(box.mPoiID, "P2");
    EXPECT_FLOAT_EQ(box.mCenterX, 0.0f);
}

TEST(MapLabelBBDAO, HostilePlaceIDsFindNothingAndChangeNothing)
{
    // Opened for writing on purpose: if a text were run as SQL, it could really change rows, and
    // the counts at the end would show it.
    MapTableDatabase database(mscLayout4, QxSQLiteDatabase::eReadWrite);
    QxMapLabelBBDAO corner(database.get());
    QxMapLabelBBDAOV4 floor(database.get());
    for (const char* text : mscHostileTexts) {
        QxMapLabelBBRecord box;
        EXPECT_FALSE(corner.getByPoiID(text, box)) << text;
        QxMapLabelBBRecordV3 latest;
        EXPECT_FALSE(floor.getByPoiID(text, latest)) << text;
    }
    EXPECT_EQ(database.rowCount("pois"), 2);
    EXPECT_EQ(database.rowCount("mapLabelBBs"), 2);
}

TEST(MapLabelBBDAO, TablesWithoutTheColumnsReadCleanly)
{
    // The table exists with one row but none of the expected columns. Row reads therefore succeed
    // with defaults, lookups fail because there is no poiID or ID to match, and the count still
    // works as it needs no column.
    MapTableDatabase database("CREATE TABLE mapLabelBBs (a, b); INSERT INTO mapLabelBBs VALUES (1, 2);");
    for (unsigned version = 0; version <= 5; ++version) {
        SCOPED_TRACE(version);
        std::unique_ptr<QxMapLabelBBDAO> reader = readerFor(version, database.get());
        std::unique_ptr<QxStatement> query(database.get()->prepare("SELECT * FROM mapLabelBBs;"));
        QxMapLabelBBRecordV3 box;
        box.mName = "stale";
        ASSERT_TRUE(QxMapLabelBBDAO::readLabelBB(reader.get(), version, query.get(), box));
        EXPECT_EQ(box.mPoiID, "");
        EXPECT_EQ(box.mName, "");
        EXPECT_EQ(box.mCenterX, 0.0f);
        EXPECT_FALSE(QxMapLabelBBDAO::readLabelBB(reader.get(), version, query.get(), box));
        QxMapLabelBBRecord corner;
        EXPECT_FALSE(reader->getByPoiID("1", corner));
        EXPECT_FALSE(reader->getByID(1, corner));
        EXPECT_EQ(reader->getCount(), 1);
    }
    // Without the table, lookups report no match and the count is 0.
    MapTableDatabase noTable("CREATE TABLE other (x);");
    QxMapLabelBBDAOV4 reader(noTable.get());
    QxMapLabelBBRecordV3 box;
    EXPECT_FALSE(reader.getByPoiID("P1", box));
    EXPECT_EQ(reader.getCount(), 0);
}
