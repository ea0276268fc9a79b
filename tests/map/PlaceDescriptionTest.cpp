/*
 * Runs the map module against a small in-code SQL database and compares its answers with tables of
 * expected results. The first test builds a fresh fixture for each row, fills the map data and,
 * for one row, adds a line to the scene, then asks for the place's descriptor and its viewpoint.
 * Output objects are given marker values before each of these calls, so fields the module leaves
 * alone can be told from fields it writes. The second test keeps one fixture for its whole table,
 * as its queries leave the database as it is.
 */
#include "map/MapModuleFixture.h"

#include "archive/QxInstanceFactory.h"
#include "map/QxMapData.h"
#include "map/QxPOIDescriptor.h"
#include "map/QxPlaceViewPoint.h"
#include "objects/QxLine.h"
#include "objects/QxLineDescriptor.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxLayerManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// A plain triple for expected values and table input. Cases give it in map units, and
// fixture.scene() turns such numbers into engine positions where the module needs them.
struct Coordinates
{
    double x;
    double y;
    double z;
};

// What a row of the table holds for place P1 of floor 1 "Ground" (dataset 1 "Mall").
struct PlaceData
{
    // "floors" version 1, else 0 (a map of datasets).
    bool floors = true;
    // "polygons" version 1: the map database has usable outlines.
    bool outlinesUsable = true;
    // The viewpoints table's version, -1 for no viewpoint row.
    int viewpointsVersion = -1;
    // Without it the viewpoint query does not prepare.
    bool viewpointsTable = true;
    Coordinates viewpoint{100, 200, 10};
    // Heading and pitch are written to the row unconverted, so their unit follows
    // viewpointsVersion: radians for version 0, degrees for version 1. The default pitch of -45 is
    // meant for degrees, and a row of version 0 has to replace it.
    double viewpointHeading = 0.0;
    double viewpointPitch = -45.0;
    int isForMap = 1;
    // Centre point 7 at (10, 20, 3), heading 30; outline 5.
    bool point = false;
    // point and outline go into the in-memory map data through fillMapData, not into the SQL. The
    // polygons row in the SQL exists whatever this flag says.
    bool outline = false;
    // A line with the ID P1 in the layer "ground".
    bool sceneObject = false;
};

// Builds the SQL script for one case. Table versions and table contents are set independently, so
// a case can have a table whose version row is missing, or lack a table altogether.
std::string placeDatabase(const PlaceData& data)
{
    std::string sql = "CREATE TABLE tableVersions (tableName TEXT, version INTEGER);"
                      "INSERT INTO tableVersions VALUES ('pois', 2), ('floors', " +
                      std::string(data.floors ? "1" : "0") + ");";
    // The polygons table is created below in either case. Leaving out this version row is what
    // makes the outlines count as unusable, which the viewpoint fallback of the descriptor depends
    // on.
    if (data.outlinesUsable)
        sql += "INSERT INTO tableVersions VALUES ('polygons', 1);";
    if (data.viewpointsVersion >= 0)
        sql += "INSERT INTO tableVersions VALUES ('viewpoints', " + std::to_string(data.viewpointsVersion) + ");";
    sql += "CREATE TABLE pois (poiID TEXT, floorID INTEGER, datasetID INTEGER, type INTEGER, name TEXT, url TEXT);"
           "INSERT INTO pois VALUES ('P1', 1, 1, 0, 'Bakery', '');"
           "CREATE TABLE floors (ID INTEGER, datasetID INTEGER, name TEXT, zmin REAL, zmax REAL);"
           "INSERT INTO floors VALUES (1, 1, 'Ground', -1, 4);"
           "CREATE TABLE datasets (ID INTEGER, name TEXT);"
           "INSERT INTO datasets VALUES (1, 'Mall');"
           "CREATE TABLE polygons (ID INTEGER, poiID TEXT, points TEXT, isGeofence INTEGER);"
           "INSERT INTO polygons VALUES (5, 'P1', '0 0,4 0,4 4', 0);";
    // The column names and the unit change together with the version: 0 gives pitch and heading, 1
    // gives pitchInDegrees and headingInDegrees. With -1 the table gets the version 0 columns but
    // stays empty and has no version row.
    const bool radians = data.viewpointsVersion <= 0;
    if (!data.viewpointsTable)
        return sql;
    sql += std::string("CREATE TABLE viewpoints (ID INTEGER, poiID TEXT, x REAL, y REAL, z REAL, ") +
           (radians ? "pitch REAL, heading REAL" : "pitchInDegrees REAL, headingInDegrees REAL") +
           ", isForMap INTEGER);";
    if (data.viewpointsVersion >= 0) {
        // 200 bytes are enough: the fixed text takes 52 characters, three %g at most 13 each, two
        // %.17g at most 24 each and the %d at most 11, so 150 in total. Longer text would be cut
        // off and give broken SQL.
        char row[200];
        // %.17g writes enough digits for a double to survive the trip through text, which matters
        // because heading and pitch are later compared for exact equality. The coordinates are
        // compared with a tolerance, so %g will do.
        std::snprintf(row, sizeof row, "INSERT INTO viewpoints VALUES (1, 'P1', %g, %g, %g, %.17g, %.17g, %d);",
                      data.viewpoint.x, data.viewpoint.y, data.viewpoint.z, data.viewpointPitch,
                      data.viewpointHeading, data.isForMap);
        sql += row;
    }
    return sql;
}

// The map data as the map databases read it, for what the row has.
void fillMapData(MapModuleFixture& fixture, const PlaceData& data)
{
    QxMapData& map = fixture.mapDatabases().getMapData();
    // Starts from empty map data so that a case sees just the floor and the entries added here,
    // not something the fixture read from the SQL.
    map.clear();
    map.mFloors[1] = QxFloorDAO::Floor{1, "Ground", -1.0f, 4.0f};
    // With neither point nor outline the place stays out of the map data, although the SQL still
    // has its pois row. The viewpoint cases rely on this to be answered from the viewpoints table.
    if (!data.point && !data.outline)
        return;
    map.mPois["P1"] = QxPoiDAO::Poi{"P1", 1, 0, "Bakery", ""};
    if (data.point) {
        map.mPoints[7] = QxPointDAO::Point{7, "P1", fixture.scene(10, 20, 3), 30.0};
        // The place index has to name the same ID as the entry above, 7 here and 5 for the polygon
        // below, since the two containers are filled separately.
        map.mPointsByPlace["P1"] = {7};
    }
    if (data.outline) {
        map.mPolygons[5] = QxPolygonDAO::Polygon{
            5, "P1", {fixture.scene(0, 0, 0), fixture.scene(4, 0, 0), fixture.scene(4, 4, 0)}};
        map.mPolygonsByPlace["P1"] = {5};
    }
}

// The four corners around (x, y) at 3.55 from it, at the bearings heading + 45, + 135, + 225, + 315.
std::vector<Coordinates> square(double x, double y, double heading)
{
    std::vector<Coordinates> corners;
    for (double angle : {45.0, 135.0, 225.0, 315.0}) {
        // Bearings run clockwise from the y axis, hence sine for x and cosine for y. For (100,
        // 200) with heading 0 the first corner is at 45 degrees: 3.55 * sin(45) = 2.51023, giving
        // (102.51023, 202.51023).
        const double radians = (heading + angle) * M_PI / 180.0;
        corners.push_back({x + 3.55 * std::sin(radians), y + 3.55 * std::cos(radians), 0.0});
    }
    return corners;
}

// Compares the three components within 1e-4, which leaves room for rounding in the conversion to
// engine positions and for expected values written with five decimals.
void expectAt(const QxEngine::QxPosition& position, const Coordinates& expected, const char* what)
{
    EXPECT_NEAR(position.mXOrLongitude, expected.x, 1e-4) << what;
    EXPECT_NEAR(position.mYOrLatitude, expected.y, 1e-4) << what;
    EXPECT_NEAR(position.mZOrAltitude, expected.z, 1e-4) << what;
}

} // namespace

// The description of a place and its viewpoint, for each kind of data the map may have of it: its point
// and outline in the map data, only a viewpoint row (in radians or degrees, for the map or not), a scene
// object carrying its ID, nothing.
TEST(PlaceDescription, DescriptorAndViewpointFromWhatTheMapHas)
{
    // One row holds the input and the expected result of both calls. The initialisers below are
    // positional, so a new field must be added at the same place in each row. Where a call should
    // leave a field alone, the row repeats the marker: "unchanged" or -1.
    struct Case
    {
        const char* what;
        PlaceData data;
        // getPOIDescriptor
        bool described;
        const char* layer;
        Coordinates center;
        double height;
        double heading;
        std::vector<Coordinates> outline;
        // getViewPoint
        bool viewed;
        const char* floorName;
        const char* datasetName;
        Coordinates camera;
        double cameraHeading;
        double pitch;
    };
    PlaceData pointAndOutline;
    pointAndOutline.point = pointAndOutline.outline = true;
    PlaceData pointOnly;
    pointOnly.point = true;
    PlaceData degrees;
    // Without usable outlines the descriptor may fall back on the viewpoint row. The cases copied
    // from this one inherit that, and outlinesButViewpoint turns it off again to show that
    // getPOIDescriptor then fails while getViewPoint still succeeds.
    degrees.outlinesUsable = false;
    degrees.viewpointsVersion = 1;
    PlaceData radians = degrees;
    radians.viewpointsVersion = 0;
    radians.viewpointHeading = 1.0;
    radians.viewpointPitch = -0.5;
    PlaceData notForMap = degrees;
    notForMap.isForMap = 0;
    PlaceData datasets = degrees;
    datasets.floors = false;
    PlaceData outlinesButViewpoint = degrees;
    outlinesButViewpoint.outlinesUsable = true;
    PlaceData noViewpoints = pointOnly;
    noViewpoints.viewpointsTable = false;
    PlaceData scene;
    scene.sceneObject = true;
    // One radian in degrees, rounded to single precision: 57.29577951... becomes
    // 57.295780181884766. The expected pitch of -28.647890090942383 is -0.5 radians rounded the
    // same way. The exact comparisons below need these digits, and the double result would not
    // match.
    const double radiansHeading = 57.295780181884766;
    const Case cases[] = {
        {"point with outline",
         pointAndOutline,
         true,
         "Ground",
         {10, 20, 3},
         3,
         30,
         {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}},
         true,
         "Ground",
         "unchanged",
         {10, 20, 100},
         30,
         -90},
        {"point only",
         pointOnly,
         true,
         "Ground",
         {10, 20, 3},
         3,
         30,
         {{10, 20, 3}},
         true,
         "Ground",
         "unchanged",
         {10, 20, 100},
         30,
         -90},
        {"no viewpoints table",
         noViewpoints,
         true,
         "Ground",
         {10, 20, 3},
         3,
         30,
         {{10, 20, 3}},
         true,
         "Ground",
         "unchanged",
         {10, 20, 100},
         30,
         -90},
        {"viewpoint in degrees",
         degrees,
         true,
         "Ground",
         {100, 200, 0},
         0,
         0,
         {{102.51023, 202.51023, 0},
          {102.51023, 197.48977, 0},
          {97.48977, 197.48977, 0},
          {97.48977, 202.51023, 0}},
         true,
         "Ground",
         "unchanged",
         {100, 200, 10},
         0,
         -45},
        {"viewpoint in radians",
         radians,
         true,
         "Ground",
         {100, 200, 0},
         0,
         radiansHeading,
         square(100, 200, radiansHeading),
         true,
         "Ground",
         "unchanged",
         {100, 200, 10},
         radiansHeading,
         -28.647890090942383},
        {"viewpoint not for the map",
         notForMap,
         false,
         "unchanged",
         {-1, -1, -1},
         -1,
         -1,
         {},
         false,
         "Ground",
         "unchanged",
         {100, 200, 10},
         0,
         -45},
        {"viewpoint of a map of datasets",
         datasets,
         true,
         "",
         {100, 200, 0},
         0,
         0,
         square(100, 200, 0),
         true,
         "unchanged",
         "Mall",
         {100, 200, 10},
         0,
         -45},
        {"usable outlines: no viewpoint fallback",
         outlinesButViewpoint,
         false,
         "unchanged",
         {-1, -1, -1},
         -1,
         -1,
         {},
         true,
         "Ground",
         "unchanged",
         {100, 200, 10},
         0,
         -45},
        {"nothing",
         PlaceData(),
         false,
         "unchanged",
         {-1, -1, -1},
         -1,
         -1,
         {},
         false,
         "unchanged",
         "unchanged",
         {-1, -1, -1},
         -1,
         -1},
        // The scene row's centre and outline are the line's own (checked below).
        {"scene object", scene, true, "ground", {}, 0, 0, {}, true, "ground", "unchanged", {}, 0, -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture per case keeps the database, map data and scene of one row from reaching
        // the next.
        MapModuleFixture fixture(placeDatabase(c.data));
        QxMapModule::QxMapModuleImpl& module = *fixture.module();
        fillMapData(fixture, c.data);
        // Declared after the fixture, so the reference is released before the fixture is
        // destroyed. It stays null unless the case has a scene object, and the checks below use
        // that to choose between the line's own values and the table's.
        QxEngine::QxRefPtr<Qx3DModule::QxLine> line;
        if (c.data.sceneObject) {
            // Captures what loading prints and drops it, keeping it out of the test output.
            testing::internal::CaptureStdout();
            ASSERT_EQ(fixture.viewer().loadDataset(0), 0);
            testing::internal::GetCapturedStdout();
            QxEngine::QxIEngine& engine = *fixture.application().getEngine();
            QxEngine::QxRefPtr<Qx3DModule::QxLineDescriptor> descriptor = Qx3DModule::QxLineDescriptor::create();
            // The ID is what ties the line to the place: the map data has no entry for P1 in this
            // case, so the answer has to come from the scene object.
            descriptor->mID = "P1";
            descriptor->mPositions = {fixture.scene(50, 60, 0), fixture.scene(54, 60, 0)};
            line = engine.getInstanceFactory()->instantiate(
                QxEngine::QxConstRefPtr<Qx3DModule::QxLineDescriptor>(descriptor.get()));
            ASSERT_TRUE(line);
            // The layer name is lower case here, unlike the floor "Ground", so the expected
            // "ground" shows that the name was taken from the object's layer.
            line->setLayer(engine.getLayerManager()->editLayer("ground"), true);
        }

        QxMapModule::QxPOIDescriptor described;
        // Markers that no successful answer in the table contains. A failed call has to leave them
        // in place.
        described.mLayerName = "unchanged";
        described.mCenter = QxEngine::QxPosition(-1, -1, -1);
        described.mHeight = described.mHeading = -1;
        EXPECT_EQ(module.getPOIDescriptor("P1", described), c.described);
        EXPECT_EQ(described.mLayerName, c.layer);
        EXPECT_NEAR(described.mHeight, c.height, 1e-9);
        EXPECT_NEAR(described.mHeading, c.heading, 1e-9);
        if (line) {
            const QxEngine::QxPosition at = line->getPosition();
            // The line's position is read from the engine instead of being written in the table,
            // so the test doesn't depend on how a line derives it from its two end points.
            expectAt(described.mCenter, {at.mXOrLongitude, at.mYOrLatitude, at.mZOrAltitude}, "centre");
            std::vector<QxEngine::QxPosition> corners;
            line->getBoundingPositions(corners);
            // Both sizes are asserted, not just expected, because the loop below indexes the two
            // vectors together.
            ASSERT_EQ(corners.size(), 8u);
            ASSERT_EQ(described.mBoundingPositions.size(), 8u);
            for (size_t i = 0; i < corners.size(); ++i)
                expectAt(described.mBoundingPositions[i],
                         {corners[i].mXOrLongitude, corners[i].mYOrLatitude, corners[i].mZOrAltitude}, "corner");
        } else {
            expectAt(described.mCenter, c.center, "centre");
            // A point without an outline yields one position, the centre itself. A viewpoint
            // fallback yields the four corners of a square around it at height 0, although the
            // viewpoint's own z is 10.
            ASSERT_EQ(described.mBoundingPositions.size(), c.outline.size());
            for (size_t i = 0; i < c.outline.size(); ++i)
                expectAt(described.mBoundingPositions[i], c.outline[i], "outline");
        }

        QxMapModule::QxPlaceViewPoint viewed;
        viewed.mFloorName = viewed.mDatasetName = "unchanged";
        viewed.mViewPoint.mPosition = QxEngine::QxPosition(-1, -1, -1);
        viewed.mViewPoint.mHeading = viewed.mViewPoint.mPitch = -1;
        // The result and the fields are checked separately because a false answer can still fill
        // the object: with isForMap 0 the call returns false, yet floor, camera, heading and pitch
        // come from the row.
        EXPECT_EQ(module.getViewPoint("P1", viewed), c.viewed);
        EXPECT_EQ(viewed.mFloorName, c.floorName);
        EXPECT_EQ(viewed.mDatasetName, c.datasetName);
        // Exact equality, so a change in the precision of the unit conversion shows up here.
        EXPECT_EQ(viewed.mViewPoint.mHeading, c.cameraHeading);
        EXPECT_EQ(viewed.mViewPoint.mPitch, c.pitch);
        if (line) {
            const QxEngine::QxPosition at = line->getPosition();
            // The camera looks straight down from a height of 100 above the line's x and y, as it
            // does in the cases with a map point, where the point's z of 3 is not used either.
            expectAt(viewed.mViewPoint.mPosition, {at.mXOrLongitude, at.mYOrLatitude, 100}, "camera");
            // Takes the line out of its layer while the engine still exists, before the reference
            // and then the fixture go.
            line->setLayer(nullptr, true);
        } else {
            expectAt(viewed.mViewPoint.mPosition, c.camera, "camera");
        }
    }
}

// Geofences at a position: every floor at its height is searched (or the named floor), and a place is
// listed once, whether it has two geofences there or the caller listed it before.
TEST(PlaceDescription, GeofencesAtAPositionListEachPlaceOnce)
{
    // A's two squares overlap between 5 and 10 on both axes, so (7, 7) lies in both. C has the
    // same square as A's first but on floor 2, which tells the floors apart. Polygon 5 gives B an
    // outline over that spot with isGeofence 0, so B must not be listed there.
    MapModuleFixture fixture(R"(
CREATE TABLE tableVersions (tableName TEXT, version INTEGER);
INSERT INTO tableVersions VALUES ('pois', 2), ('floors', 1), ('polygons', 1);
CREATE TABLE pois (poiID TEXT, floorID INTEGER, type INTEGER, name TEXT, url TEXT);
INSERT INTO pois VALUES ('A', 1, 0, 'a', ''), ('B', 1, 0, 'b', ''), ('C', 2, 0, 'c', '');
CREATE TABLE floors (ID INTEGER, name TEXT, zmin REAL, zmax REAL);
INSERT INTO floors VALUES (1, 'Ground', -1, 4), (2, 'First', 5, 9);
CREATE TABLE polygons (ID INTEGER, poiID TEXT, points TEXT, isGeofence INTEGER);
INSERT INTO polygons VALUES (1, 'A', '0 0,10 0,10 10,0 10', 1), (2, 'A', '5 5,15 5,15 15,5 15', 1),
    (3, 'B', '20 20,30 20,30 30,20 30', 1), (4, 'C', '0 0,10 0,10 10,0 10', 1),
    (5, 'B', '0 0,10 0,10 10,0 10', 0);
)");
    QxMapModule::QxMapModuleImpl& module = *fixture.module();
    struct Case
    {
        const char* what;
        Coordinates position;
        const char* floor; // null: the floors at the position's height
        std::vector<std::string> before;
        // True when the call adds a place, not when it merely finds one: at (7, 7, 2) with A
        // listed before, the answer is false and the list stays as it was.
        bool answer;
        std::vector<std::string> after;
    };
    // The floors span -1 to 4 and 5 to 9, so 4.5 lies on neither, and 4 and 5 are excluded as
    // bounds. In the named floor case the height 0 belongs to "Ground", yet C on "First" is found.
    const Case cases[] = {
        {"inside two geofences of one place", {7, 7, 2}, nullptr, {}, true, {"A"}},
        {"a place the caller listed", {7, 7, 2}, nullptr, {"A"}, false, {"A"}},
        {"after another place", {25, 25, 2}, nullptr, {"A"}, true, {"A", "B"}},
        {"outside every geofence", {40, 40, 2}, nullptr, {}, false, {}},
        {"between floors", {7, 7, 4.5}, nullptr, {}, false, {}},
        // A floor holds the heights strictly between its bounds.
        {"at the top of the lower floor", {7, 7, 4}, nullptr, {}, false, {}},
        {"at the bottom of the upper floor", {7, 7, 5}, nullptr, {}, false, {}},
        {"just above the bottom of the upper floor", {7, 7, 5.01}, nullptr, {}, true, {"C"}},
        {"the upper floor", {7, 7, 7}, nullptr, {}, true, {"C"}},
        {"a named floor, whatever the height", {7, 7, 0}, "First", {}, true, {"C"}},
        {"an unknown floor", {7, 7, 0}, "Roof", {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy, because the call appends to the list and the row is const.
        std::vector<std::string> places = c.before;
        const QxEngine::QxPosition at = fixture.scene(c.position.x, c.position.y, c.position.z);
        // The two overloads differ by the floor name. A null name must go to the one without it,
        // as a floor name can't be made from a null pointer if it is taken as a string.
        const bool answer = c.floor ? module.getGeofencePlacesForPosition(at, c.floor, places)
                                    : module.getGeofencePlacesForPosition(at, places);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(places, c.after);
    }

    // Existing entries are kept in both overloads, and new IDs go after them in the vector.
    std::vector<std::string> ids = {"earlier"};
    EXPECT_TRUE(module.getGeofencePlaceIDs(ids));
    // A appears once in spite of its two geofences, and B once for polygon 3. The vector
    // comparison also fixes the order of the places.
    EXPECT_EQ(ids, (std::vector<std::string>{"earlier", "A", "B", "C"}));
    std::set<std::string> set = {"earlier"};
    EXPECT_TRUE(module.getGeofencePlaceIDs(set));
    EXPECT_EQ(set, (std::set<std::string>{"A", "B", "C", "earlier"}));
}
