/*
 * Checks how QxPolygonDAO reads polygons and geofences, from single column values up to whole
 * tables. The two static converters, for point lists and for the geofence flag, are tested first
 * on bare SELECT values, then through the queries by polygon ID, place and floor. Floor queries
 * need both tables, since a polygon names only its place and pois gives that place's floor. The
 * constructor takes one version for each of two tables, and the queries work only when both are 1.
 */
#include "map/MapTableDatabase.h"

#include "foundation/QxMetricSRS.h"
#include "mapdata/QxPolygonDAO.h"
#include "mapdata/QxStatement.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Geofences: 1 and 4 of place A on floor 1, 2 of place B on floor 2, 5 without place; 3 is an outline.
const char* const mscPolygons = R"(
CREATE TABLE pois (poiID TEXT, floorID INTEGER, name TEXT);
INSERT INTO pois VALUES ('A', 1, 'a'), ('B', 2, 'b'), ('C', 1, 'c'), ('E', 3, 'e');
CREATE TABLE polygons (ID INTEGER, poiID TEXT, points TEXT, isGeofence INTEGER);
INSERT INTO polygons VALUES (1, 'A', '0 0,10 0,10 10', 1);
INSERT INTO polygons VALUES (2, 'B', '1 2,3 4', 1);
INSERT INTO polygons VALUES (3, 'C', '5 5 9,6 6', 0);
INSERT INTO polygons VALUES (4, 'A', '20 20,30 20', 1);
INSERT INTO polygons VALUES (5, NULL, NULL, 1);
INSERT INTO polygons VALUES (6, 'E', '1 1', 2);
)";

using Coordinates = std::vector<std::pair<double, double>>;

// Reduces positions to x and y so that they compare with plain lists. The height is checked on the
// way, because point lists give none and it must stay 0.
Coordinates coordinates(const std::vector<QxEngine::QxPosition>& positions)
{
    Coordinates result;
    for (const QxEngine::QxPosition& position : positions) {
        EXPECT_EQ(position.mZOrAltitude, 0.0);
        result.emplace_back(position.mXOrLongitude, position.mYOrLatitude);
    }
    return result;
}

} // namespace

TEST(PolygonDAO, PointListsReadAsPositionsInTheGivenSystem)
{
    MapTableDatabase database("CREATE TABLE t (v);");
    QxEngine::QxConstRefPtr<QxEngine::QxSRS> srs(new QxEngine::QxMetricSRS());

    struct Case
    {
        const char* value; // SQL
        Coordinates positions;
    };
    // Commas part the points and spaces part the numbers. A piece with fewer than two numbers is
    // dropped, and numbers after the second are ignored: '1,2 3' gives only (2, 3), and "3 4 5"
    // gives (3, 4). A word that is no number reads as 0. The integer 12 reads as the text "12", a
    // single number, so it gives no point.
    const Case cases[] = {
        {"'1 2,3 4 5, 6 7'", {{1, 2}, {3, 4}, {6, 7}}},
        {"'1,2 3'", {{2, 3}}},
        {"', ,1.5  -2e1,,'", {{1.5, -20}}},
        {"'x 2,3 y'", {{0, 2}, {3, 0}}},
        {"''", {}},
        {"NULL", {}},
        {"12", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // A SELECT without a table turns the value into column 0 of one row, which can be read
        // only after step().
        std::unique_ptr<QxStatement> row(database.get()->prepare(std::string("SELECT ") + c.value + ";"));
        ASSERT_TRUE(row && row->step());
        // Starts with a stale position, which must be gone afterwards even when the value holds no
        // points.
        std::vector<QxEngine::QxPosition> positions = {QxEngine::QxPosition(9, 9, 9)};
        QxPolygonDAO::getAsPositions(*row, 0, positions, srs);
        EXPECT_EQ(coordinates(positions), c.positions);
        for (const QxEngine::QxPosition& position : positions)
            EXPECT_EQ(position.mSRS.get(), srs.get());
    }
}

TEST(PolygonDAO, OnlyTheIntegerOneIsTrue)
{
    MapTableDatabase database("CREATE TABLE t (v);");
    // The value is read as an integer and compared with 1, so the text '1' and the real 1.0 count
    // as true, while 2 and -1 do not.
    const std::pair<const char*, bool> cases[] = {{"1", true},   {"2", false},  {"0", false}, {"NULL", false},
                                                  {"'1'", true}, {"1.0", true}, {"-1", false}};
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        std::unique_ptr<QxStatement> row(database.get()->prepare(std::string("SELECT ") + value + ";"));
        ASSERT_TRUE(row && row->step());
        // Starts from the opposite value, so a call that leaves the result unset fails the check.
        // The call succeeds for NULL too, which reads as false.
        bool result = !expected;
        EXPECT_TRUE(QxPolygonDAO::getAsBool(*row, 0, result));
        EXPECT_EQ(result, expected);
    }
}

TEST(PolygonDAO, ReadsPolygonsPlacesAndGeofences)
{
    MapTableDatabase database(mscPolygons);
    QxPolygonDAO polygons(database.get(), 1, 1);
    ASSERT_TRUE(polygons.isValid());
    QxEngine::QxConstRefPtr<QxEngine::QxSRS> srs(new QxEngine::QxMetricSRS());

    QxPolygonDAO::Polygon polygon;
    ASSERT_TRUE(polygons.getPolygon(3, srs, polygon));
    EXPECT_EQ(polygon.mID, 3u);
    EXPECT_EQ(polygon.mPoiID, "C");
    EXPECT_FALSE(polygon.mIsGeofence);
    EXPECT_EQ(coordinates(polygon.mPoints), (Coordinates{{5, 5}, {6, 6}}));
    ASSERT_TRUE(polygons.getPolygon(6, srs, polygon));
    EXPECT_FALSE(polygon.mIsGeofence) << "only 1 marks a geofence";
    // An unknown ID returns false and leaves polygon 6 from the previous call in place.
    EXPECT_FALSE(polygons.getPolygon(99, srs, polygon));
    EXPECT_EQ(polygon.mID, 6u);

    // Starts with one element to show that results are appended: the polygons of A follow at
    // indexes 1 and 2.
    std::vector<QxPolygonDAO::Polygon> ofPlace(1);
    EXPECT_TRUE(polygons.getPolygonsForPlace("A", srs, ofPlace));
    ASSERT_EQ(ofPlace.size(), 3u);
    EXPECT_EQ(ofPlace[1].mID, 1u);
    EXPECT_EQ(ofPlace[2].mID, 4u);
    EXPECT_TRUE(ofPlace[2].mIsGeofence);
    EXPECT_EQ(coordinates(ofPlace[2].mPoints), (Coordinates{{20, 20}, {30, 20}}));

    std::set<std::string> places = {"Z"};
    EXPECT_TRUE(polygons.getGeofencePlaceIDs(places));
    // Polygon 5 has a NULL place, which joins the set as an empty ID. C and E are absent because
    // their flags are 0 and 2, and "Z" was there before.
    EXPECT_EQ(places, (std::set<std::string>{"", "A", "B", "Z"}));

    struct Case
    {
        int32_t floorID;
        std::vector<int32_t> ids;
    };
    // Floor 1 also holds place C, but its polygon 3 is no geofence, so only 1 and 4 are listed.
    // Floor 3 has only E, whose flag is 2, and floor 7 does not exist; both still succeed with an
    // empty list.
    for (const Case& c : {Case{1, {1, 4}}, Case{2, {2}}, Case{3, {}}, Case{7, {}}}) {
        std::vector<int32_t> ids;
        EXPECT_TRUE(polygons.getGeofenceIDsOnFloor(c.floorID, ids));
        EXPECT_EQ(ids, c.ids) << c.floorID;
    }
}

TEST(PolygonDAO, ReadPolygonsFillsTheMapByID)
{
    MapTableDatabase database(mscPolygons);
    QxPolygonDAO polygons(database.get(), 1, 1);
    QxEngine::QxConstRefPtr<QxEngine::QxSRS> srs(new QxEngine::QxMetricSRS());

    std::map<uint32_t, QxPolygonDAO::Polygon> all;
    all[4].mPoiID = "replaced";
    all[40].mPoiID = "kept";
    EXPECT_TRUE(polygons.readPolygons(all, srs));
    // Six rows plus entry 40, which has no row; entry 4 is replaced rather than added.
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[4].mPoiID, "A");
    EXPECT_EQ(all[5].mPoiID, "");
    EXPECT_TRUE(all[5].mPoints.empty());
    EXPECT_EQ(all[40].mPoiID, "kept");
    EXPECT_EQ(all[1].mPoints.at(2).mSRS.get(), srs.get());

    MapTableDatabase empty("CREATE TABLE pois (poiID TEXT, floorID INTEGER);"
                           "CREATE TABLE polygons (ID INTEGER, poiID TEXT, points TEXT, isGeofence INTEGER);");
    QxPolygonDAO none(empty.get(), 1, 1);
    std::map<uint32_t, QxPolygonDAO::Polygon> nothing;
    // An empty table is a successful read here, unlike getPois of QxPoiDAO, which returns false
    // when there are no rows.
    EXPECT_TRUE(none.readPolygons(nothing, srs));
    EXPECT_TRUE(nothing.empty());
}

TEST(PolygonDAO, OnlyVersionOneOfBothTablesGivesAWorkingReader)
{
    MapTableDatabase database(mscPolygons);
    QxEngine::QxConstRefPtr<QxEngine::QxSRS> srs;
    // Each pair has at least one version other than 1. The reader can still be built, but its
    // queries must return false and leave their outputs empty.
    const std::pair<unsigned, unsigned> versions[] = {{0, 1}, {1, 0}, {2, 1}, {1, 2}, {0, 0}};
    for (const auto& [floorsVersion, polygonsVersion] : versions) {
        SCOPED_TRACE(std::to_string(floorsVersion) + "/" + std::to_string(polygonsVersion));
        QxPolygonDAO polygons(database.get(), floorsVersion, polygonsVersion);
        EXPECT_FALSE(polygons.isValid());
        QxPolygonDAO::Polygon polygon;
        EXPECT_FALSE(polygons.getPolygon(1, srs, polygon));
        std::vector<QxPolygonDAO::Polygon> ofPlace;
        EXPECT_FALSE(polygons.getPolygonsForPlace("A", srs, ofPlace));
        std::set<std::string> places;
        EXPECT_FALSE(polygons.getGeofencePlaceIDs(places));
        std::vector<int32_t> ids;
        EXPECT_FALSE(polygons.getGeofenceIDsOnFloor(1, ids));
        std::map<uint32_t, QxPolygonDAO::Polygon> all;
        EXPECT_FALSE(polygons.readPolygons(all, srs));
        EXPECT_TRUE(ofPlace.empty() && places.empty() && ids.empty() && all.empty());
    }
}

TEST(PolygonDAO, HostilePlaceIDsFindNothingAndChangeNothing)
{
    // Writable, so that a place ID run as SQL could change the tables and the row counts would
    // show it.
    MapTableDatabase database(mscPolygons, QxSQLiteDatabase::eReadWrite);
    QxPolygonDAO polygons(database.get(), 1, 1);
    for (const char* text : mscHostileTexts) {
        std::vector<QxPolygonDAO::Polygon> ofPlace;
        // A place without polygons is no error: the query succeeds and adds nothing.
        EXPECT_TRUE(polygons.getPolygonsForPlace(text, nullptr, ofPlace));
        EXPECT_TRUE(ofPlace.empty()) << text;
    }
    EXPECT_EQ(database.rowCount("pois"), 4);
    EXPECT_EQ(database.rowCount("polygons"), 6);
}

TEST(PolygonDAO, TablesWithoutTheColumnsReadCleanly)
{
    MapTableDatabase database("CREATE TABLE pois (a); CREATE TABLE polygons (ID, b);"
                              "INSERT INTO polygons VALUES (1, 'x'), (2, 'y');");
    QxPolygonDAO polygons(database.get(), 1, 1);
    // A reader that is not valid can still read polygons: readPolygons needs only the ID column
    // here, and the columns it misses give an empty place, no points and no geofence.
    EXPECT_FALSE(polygons.isValid());
    std::map<uint32_t, QxPolygonDAO::Polygon> all;
    EXPECT_TRUE(polygons.readPolygons(all, nullptr));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[2].mPoiID, "");
    EXPECT_TRUE(all[2].mPoints.empty());
    EXPECT_FALSE(all[2].mIsGeofence);
}
