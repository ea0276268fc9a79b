/*
 * Checks how QxPoiDAO turns rows of pois and mapShapes into places, using small databases built
 * from SQL text. A place is found either by its ID in pois, or from a picked shape's reference,
 * which leads through mapShapes to a place ID and from there to pois. Each test declares its
 * database before the reader, because the reader is handed only the pointer from get() and the
 * database must outlive it. Entries that are prefilled or left over from an earlier read show that
 * a failed lookup leaves the caller's data as it was.
 */
#include "map/MapTableDatabase.h"

#include "mapdata/QxPoiDAO.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Row order matters here. The two P2 rows differ, so a test can tell which one was used, and
// shapes 3 and 6 come before 9 and 7, so a lookup that stopped at the first near match would give
// a wrong answer. The NOCASE collation makes a plain SQL comparison of spatialReference ignore
// case, so the reader must do the exact comparison itself.
const char* const mscPlaces = R"(
CREATE TABLE pois (poiID TEXT, floorID INTEGER, type INTEGER, name TEXT, url TEXT, datasetID INTEGER);
INSERT INTO pois VALUES ('P1', 3, 7, 'Cafe', 'http://cafe', 1);
INSERT INTO pois VALUES ('P2', 4, -2, 'Shop', NULL, 1);
INSERT INTO pois VALUES ('P2', 5, 1, 'Shop again', 'http://shop', 1);
INSERT INTO pois VALUES ('P3', NULL, NULL, NULL, NULL, NULL);
INSERT INTO pois VALUES ('P4', 1, 0, 'Upper', '', 1);
INSERT INTO pois VALUES ('P5', 1, 0, 'Wild', '', 1);
INSERT INTO pois VALUES ('P6', 1, 0, 'Whole', '', 1);
CREATE TABLE mapShapes (ID INTEGER, poiID TEXT, spatialReference TEXT COLLATE NOCASE);
INSERT INTO mapShapes VALUES (1, 'P1', 'a/b/c/20-21');
INSERT INTO mapShapes VALUES (2, 'P4', 'A/B/C/10-20');
INSERT INTO mapShapes VALUES (3, 'P5', 'floorX1/3/17/0-10');
INSERT INTO mapShapes VALUES (4, 'P2', 'a/b/c1/0-99');
INSERT INTO mapShapes VALUES (5, 'P6', 'w/h/o');
INSERT INTO mapShapes VALUES (6, 'GONE', 'a/b/c/30-40');
INSERT INTO mapShapes VALUES (7, 'P2', 'a/b/c/30-40');
INSERT INTO mapShapes VALUES (8, '', 'a/b/c/0-3');
INSERT INTO mapShapes VALUES (9, 'P3', 'floor_1/3/17/0-10');
INSERT INTO mapShapes VALUES (10, 'P4', 'q/r/s/x-9');
)";

// Presets the ID to "none" so that one string tells both outcomes. The check inside ties the
// return value to the output: a hit must overwrite the ID and a miss must leave it alone.
std::string placeOf(QxPoiDAO& places, const std::string& reference)
{
    QxPoiDAO::Poi poi;
    poi.mPoiID = "none";
    const bool found = places.getPoiForSpatialReference(reference, poi);
    EXPECT_EQ(found, poi.mPoiID != "none") << reference;
    return poi.mPoiID;
}

} // namespace

TEST(PoiDAO, ReadsAPlaceWithDefaultsForNullValues)
{
    MapTableDatabase database(mscPlaces);
    QxPoiDAO places(database.get());

    QxPoiDAO::Poi poi;
    ASSERT_TRUE(places.getPoi("P1", poi));
    EXPECT_EQ(poi.mPoiID, "P1");
    EXPECT_EQ(poi.mFloorID, 3u);
    EXPECT_EQ(poi.mType, 7);
    EXPECT_EQ(poi.mName, "Cafe");
    EXPECT_EQ(poi.mUrl, "http://cafe");

    ASSERT_TRUE(places.getPoi("P2", poi));
    EXPECT_EQ(poi.mType, -2) << "only the first row of a place counts";
    EXPECT_EQ(poi.mUrl, "");

    ASSERT_TRUE(places.getPoi("P3", poi));
    EXPECT_EQ(poi.mFloorID, 0u);
    EXPECT_EQ(poi.mType, 0);
    EXPECT_EQ(poi.mName, "");

    // IDs compare with case, so "p1" does not find P1, and a miss must not touch the output.
    poi.mName = "kept";
    EXPECT_FALSE(places.getPoi("p1", poi));
    EXPECT_FALSE(places.getPoi("", poi));
    EXPECT_EQ(poi.mName, "kept");
}

TEST(PoiDAO, GetPoisKeepsOneEntryPerPlaceWithTheLaterRow)
{
    MapTableDatabase database(mscPlaces);
    QxPoiDAO places(database.get());

    std::map<std::string, QxPoiDAO::Poi> out;
    out["other"].mName = "kept";
    EXPECT_TRUE(places.getPois(out));
    // Seven rows give six places, since P2 occurs twice, and the entry that was there before makes
    // seven.
    ASSERT_EQ(out.size(), 7u);
    EXPECT_EQ(out["P2"].mName, "Shop again");
    EXPECT_EQ(out["P2"].mFloorID, 5u);
    EXPECT_EQ(out["P2"].mPoiID, "P2");
    EXPECT_EQ(out["other"].mName, "kept");

    // A table without rows makes getPois return false, just as a missing database does.
    MapTableDatabase empty("CREATE TABLE pois (poiID TEXT, name TEXT);");
    QxPoiDAO none(empty.get());
    std::map<std::string, QxPoiDAO::Poi> nothing;
    EXPECT_FALSE(none.getPois(nothing));
    EXPECT_TRUE(nothing.empty());
}

TEST(PoiDAO, FindsThePlaceOfAPickedShapeByItsExactReference)
{
    MapTableDatabase database(mscPlaces);
    QxPoiDAO places(database.get());

    // A reference of four pieces ends in a triangle number, which is multiplied by three and
    // compared with the stored range, both ends included. For "a/b/c/11" that is 33, inside 30-40
    // of shape 6, but its place GONE has no row in pois, so the search goes on to shape 7 and
    // gives P2.
    struct Case
    {
        const char* reference;
        const char* place;
    };
    const Case cases[] = {
        {"a/b/c/7", "P1"},                      // 3 x 7 = 21 lies in 20..21
        {"a/b/c/8", "none"},                    // 24 lies in "a/b/c1/0-99", whose third part differs
        {"a/b/c/5", "none"},                    // 15 lies in "A/B/C/10-20", whose case differs
        {"a/b/c/11", "P2"},                     // a shape whose place does not exist is passed over
        {"a/b/c/0", "none"},                    // a shape without place ID does not count
        {"floor_1/3/17/2", "P3"},               // "_" is no wildcard: "floorX1/3/17/0-10" comes first
        {"w/h/o", "P6"},                        // a whole shape, by its whole reference...
        {"W/H/O", "none"},                      // ...compared with case, whatever the column's collation
        {"w/h/o/5", "P6"},                      // a whole shape holds every triangle
        {"a//b/c/7", "P1"},                     // empty pieces do not count
        {" a/b/c/7", "none"},                   //
        {"a/b/c/ 7", "P1"},                     // the triangle number is read past leading spaces
        {"q/r/s/3", "P4"},                      // "x" reads as 0: 0 <= 9 <= 9
        {"a/b/c/99999999999999999999", "none"}, //
        {"a/b", "none"},                        //
        {"a/b/c/7/1", "none"},                  //
        {"", "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placeOf(places, c.reference), c.place) << c.reference;
}

TEST(PoiDAO, HostileTextsFindNothingAndChangeNothing)
{
    // Opened for writing, so that a text run as SQL could really change the tables and the row
    // counts below would show it.
    MapTableDatabase database(mscPlaces, QxSQLiteDatabase::eReadWrite);
    QxPoiDAO places(database.get());

    for (const char* text : mscHostileTexts) {
        QxPoiDAO::Poi poi;
        EXPECT_FALSE(places.getPoi(text, poi)) << text;
        const std::string asShape = std::string("a/b/") + text;
        EXPECT_FALSE(places.getPoiForSpatialReference(asShape, poi)) << asShape;
        EXPECT_FALSE(places.getPoiForSpatialReference(asShape + "/7", poi)) << asShape;
    }
    // As a LIKE pattern, "%" would match the "c" of 'a/b/c/20-21', and triangle 7 gives 21, so P1
    // would be found. "none" shows that the text is compared literally.
    EXPECT_EQ(placeOf(places, "a/b/%/7"), "none");
    EXPECT_EQ(placeOf(places, "%/%/%/7"), "none");
    EXPECT_EQ(database.rowCount("pois"), 7);
    EXPECT_EQ(database.rowCount("mapShapes"), 10);
}

TEST(PoiDAO, TablesWithoutTheColumnsReadCleanly)
{
    MapTableDatabase database("CREATE TABLE pois (a, b); INSERT INTO pois VALUES (1, 2);"
                              "CREATE TABLE mapShapes (c); INSERT INTO mapShapes VALUES ('a/b/c/1-9');");
    QxPoiDAO places(database.get());

    QxPoiDAO::Poi poi;
    poi.mName = "kept";
    EXPECT_FALSE(places.getPoi("1", poi));
    EXPECT_FALSE(places.getPoiForSpatialReference("a/b/c", poi));
    EXPECT_FALSE(places.getPoiForSpatialReference("a/b/c/1", poi));
    EXPECT_EQ(poi.mName, "kept");

    // The row still counts without a poiID column: its ID falls back to the empty string, which
    // becomes the key of the single entry.
    std::map<std::string, QxPoiDAO::Poi> out;
    EXPECT_TRUE(places.getPois(out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.begin()->first, "");

    QxPoiDAO withoutDatabase(nullptr);
    EXPECT_FALSE(withoutDatabase.getPoi("P1", poi));
    EXPECT_FALSE(withoutDatabase.getPois(out));
}
