/*
 * Checks what the map databases hold after a configuration is loaded, replaced or unloaded, and
 * when they build the map layers. ConfiguredMap writes the SQL text and the flags into a bundle,
 * loads it and then notifies the map databases, so a test can look at the result right after load.
 * Data and place names are compared as one line of text, so an entry left over from an earlier map
 * shows as a difference. Unlike the data, most flags outlast a change of configuration, and the
 * layers follow the dataset notices.
 */
#include "ConfiguredMap.h"

#include "map/QxMapData.h"
#include "map/QxMapLayerBuilder.h"
#include "map/QxPlaceColorManager.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The value goes into the XML as it is, without escaping, so it must not contain quotes or markup
// characters.
std::string flag(const std::string& name, const std::string& value)
{
    return "<flag name=\"" + name + "\" value=\"" + value + "\"/>";
}

// The versions of the tables the map data is read from.
const char* const sVersions = "CREATE TABLE tableVersions(tableName TEXT, version INTEGER);"
                              "INSERT INTO tableVersions VALUES('pois', 2);"
                              "INSERT INTO tableVersions VALUES('floors', 1);"
                              "INSERT INTO tableVersions VALUES('polygons', 1);";
// Creates the tables but states no versions. It is kept apart from sVersions so that a case can
// have pois without the version its reader needs.
const char* const sTables =
    "CREATE TABLE pois(poiID TEXT, floorID INTEGER, type INTEGER, name TEXT, url TEXT);"
    "CREATE TABLE floors(ID INTEGER, name TEXT, zmin REAL, zmax REAL);"
    "CREATE TABLE points(ID INTEGER, poiID TEXT, x REAL, y REAL, height REAL, headingInDegrees REAL);"
    "CREATE TABLE polygons(ID INTEGER, poiID TEXT, points TEXT, isGeofence INTEGER);";

// Two floors and two shops with their points (S1 has two, listed out of order) and outlines.
const std::string sMapA = std::string(sVersions) + sTables +
                          "INSERT INTO pois VALUES('S1', 1, 0, 'Bakery', '');"
                          "INSERT INTO pois VALUES('S2', 2, 0, 'Books', '');"
                          "INSERT INTO floors VALUES(1, 'Ground', 0, 4);"
                          "INSERT INTO floors VALUES(2, 'First', 4, 8);"
                          "INSERT INTO points VALUES(7, 'S1', 1, 2, 0.5, 0);"
                          "INSERT INTO points VALUES(3, 'S1', 3, 4, 0.5, 0);"
                          "INSERT INTO points VALUES(5, 'S2', 5, 6, 4.5, 0);"
                          "INSERT INTO polygons VALUES(2, 'S2', '0 0,4 0,4 3', 0);"
                          "INSERT INTO polygons VALUES(1, 'S1', '0 0,2 0,2 2', 0);";

// Another map, without S2 and its floor.
const std::string sMapB = std::string(sVersions) + sTables +
                          "INSERT INTO pois VALUES('S1', 1, 0, 'Bakery', '');"
                          "INSERT INTO floors VALUES(1, 'Level 0', 0, 4);"
                          "INSERT INTO points VALUES(9, 'S1', 8, 8, 0.5, 0);"
                          "INSERT INTO polygons VALUES(4, 'S1', '0 0,1 0,1 1', 0);";

// Writes the IDs with commas between them, 3 and 7 as "3,7", and an empty container as nothing. It
// does not sort, so the order in which an index keeps its IDs shows in the compared text.
template <typename Ids> std::string joined(const Ids& ids)
{
    std::ostringstream text;
    for (auto id = ids.begin(); id != ids.end(); ++id)
        text << (id == ids.begin() ? "" : ",") << *id;
    return text.str();
}

// Everything the map data and the place names hold, in key order.
std::string describe(QxMapDatabases& mapDatabases)
{
    // Taken by reference, so the text shows what is held at the moment of the call.
    QxMapData& data = mapDatabases.getMapData();
    std::ostringstream text;
    text << "floors";
    for (const auto& [id, floor] : data.mFloors)
        text << " " << id << ":" << floor.mName;
    text << " | polygons";
    // An outline is written as ID, place and number of corners: 1:S1:3 is polygon 1 of S1 with
    // three points.
    for (const auto& [id, polygon] : data.mPolygons)
        text << " " << id << ":" << polygon.mPoiID << ":" << polygon.mPoints.size();
    text << " | points";
    // The last number is the point's x, enough to tell the test points apart: point 7 of S1 gives
    // 7:S1:1.
    for (const auto& [id, point] : data.mPoints)
        text << " " << id << ":" << point.mPoiID << ":" << point.mPosition.mXOrLongitude;
    text << " | pois";
    for (const auto& [id, poi] : data.mPois)
        text << " " << id << ":" << poi.mName;
    text << " | points by place";
    for (const auto& [place, ids] : data.mPointsByPlace)
        text << " " << place << ":" << joined(ids);
    text << " | polygons by place";
    for (const auto& [place, ids] : data.mPolygonsByPlace)
        text << " " << place << ":" << joined(ids);
    // Copied into a std::map below so that the names come out sorted by place, whatever order the
    // builder's own container has.
    const auto& names = mapDatabases.getLayerBuilder().getNames();
    text << " | names";
    for (const auto& [place, name] : std::map<std::string, std::string>(names.begin(), names.end()))
        text << " " << place << ":" << name;
    return text.str();
}

// What describe gives when nothing is held: its headings alone. The two have to be changed
// together, or the tests for an empty map fail.
const std::string sEmpty = "floors | polygons | points | pois | points by place | polygons by place | names";

} // namespace

TEST(MapDataLoading, TheMapDataAndItsIndexesComeFromTheBundlesDatabase)
{
    struct Case
    {
        const char* what;
        std::string sql;
        // Whether the map data counts as loaded, which does not mean that it has entries: with
        // pois at version 1 it is loaded and yet holds only a name.
        bool loaded;
        std::string data;
    };
    // In the first case the points of S1 are inserted as 7 and then 3, and the index has to list
    // them as 3,7. The outlines, too, are inserted with ID 2 before 1 and come out by ID.
    const Case cases[] = {
        {"floors, outlines, points and pois; the points of a place in ID order", sMapA, true,
         "floors 1:Ground 2:First | polygons 1:S1:3 2:S2:3 | points 3:S1:3 5:S2:5 7:S1:1"
         " | pois S1:Bakery S2:Books | points by place S1:3,7 S2:5 | polygons by place S1:1 S2:2"
         " | names S1:Bakery S2:Books"},
        // Without pois the map data is not loaded: no reader reads, whatever other tables there are.
        {"no pois table",
         "CREATE TABLE points(ID INTEGER, poiID TEXT, x REAL, y REAL, height REAL, headingInDegrees REAL);"
         "INSERT INTO points VALUES(7, 'S1', 1, 2, 0.5, 0);"
         "CREATE TABLE floors(ID INTEGER, name TEXT, zmin REAL, zmax REAL);"
         "INSERT INTO floors VALUES(1, 'Ground', 0, 4);",
         false, sEmpty},
        // Names are read from any pois table; the rest needs its reader's version.
        {"pois at version 1", std::string(sTables) + "INSERT INTO pois VALUES('S1', 1, 0, 'Bakery', '');", true,
         "floors | polygons | points | pois | points by place | polygons by place | names S1:Bakery"},
    };
    for (const Case& c : cases) {
        ConfiguredMap map;
        map.load(c.sql);
        // The database is open in each case, even where the map data is not loaded, so an empty
        // result comes from reading the tables and not from a missing file.
        ASSERT_NE(map.mapDatabases().getDatabase(), nullptr) << c.what;
        EXPECT_EQ(map.mapDatabases().isMapDataLoaded(), c.loaded) << c.what;
        EXPECT_EQ(describe(map.mapDatabases()), c.data) << c.what;
    }
}

// A second map shows nothing of the first: not its places, names, points, outlines or floors.
TEST(MapDataLoading, ASecondMapKeepsNothingOfTheFirst)
{
    ConfiguredMap map;
    map.load(sMapA);
    // Makes sure that the first map really left something to clear; otherwise the comparison after
    // the second load would prove little.
    ASSERT_NE(describe(map.mapDatabases()), sEmpty);
    map.load(sMapB);
    // S1 is in both maps, so its entries show whether the old ones were dropped: point 9 alone
    // instead of 3,7, and outline 4 instead of 1.
    EXPECT_EQ(describe(map.mapDatabases()),
              "floors 1:Level 0 | polygons 4:S1:3 | points 9:S1:8 | pois S1:Bakery | points by place S1:9"
              " | polygons by place S1:4 | names S1:Bakery");
    // S2 exists only in the first map, so a name found here could only be a leftover.
    std::string name;
    EXPECT_FALSE(map.mapDatabases().getPlaceName("S2", name));

    // Unloading the map data is enough to empty it and the names; the viewer still has its
    // configuration.
    map.mapDatabases().unloadMapData();
    EXPECT_EQ(describe(map.mapDatabases()), sEmpty);
}

// The map's flags: each load reads those its configuration names; the others keep their values, except the
// ground altitude, which is 0.01 unless named.
TEST(MapDataLoading, FlagsOfTheConfiguration)
{
    // The state after the last load of a case: the builder's flags, the ground altitude and the
    // name given to a place that has none.
    struct Expected
    {
        bool debugLabels;
        bool debugBoxes;
        bool outline;
        // As the cases show, 0 is the start value, 1 stands for e2DCameraFacing and 2 for
        // eCameraFacing.
        int orientation;
        // As the cases show, 0 stands for eConstantScale, 1 is the start value, 2 stands for
        // eRectangleMultiline and 3 for eFixedRectangleMultiline.
        int sizePolicy;
        float ground;
        // What the lookup gives for S3, whose name in the table is empty: its ID while debug
        // labels are on, otherwise an empty name.
        std::string namelessName;
    };
    const Expected defaults{false, false, false, 0, 1, 0.01f, ""};
    struct Case
    {
        const char* what;
        std::vector<std::string> loads; // the flags of each configuration, in order
        Expected expected;
    };
    // Cases with two loads separate what stays from what is reset. An outline set to "on" is still
    // on after a configuration that does not name it, while an altitude of 0.5 falls back to 0.01.
    // An unknown word is no reset either: orientation 1 and policy 0 from the first load survive
    // "camera" and "fit".
    const Case cases[] = {
        {"none named", {""}, defaults},
        {"every flag",
         {flag("mapDebugLabels", "true") + flag("mapDebugLabelBBoxes", "on") + flag("mapOutlineFont", "1") +
          flag("mapLabelOrientation", "eCameraFacing") + flag("mapLabelSizePolicy", "eFixedRectangleMultiline") +
          flag("mapGroundMaxAltitude", "0.25")},
         {true, true, true, 2, 3, 0.25f, "S3"}},
        {"'yes' is not on", {flag("mapDebugLabels", "yes")}, defaults},
        {"'1' is on: a nameless place is named by its ID",
         {flag("mapDebugLabels", "1")},
         {true, false, false, 0, 1, 0.01f, "S3"}},
        {"names are whole and case-sensitive",
         {flag("MapDebugLabels", "on") + flag("mapOutlineFont ", "on") +
          flag("mapLabelOrientation", "ecamerafacing")},
         defaults},
        {"a later node overrides an earlier one",
         {flag("mapOutlineFont", "on") + flag("mapOutlineFont", "off") +
          flag("mapLabelSizePolicy", "eConstantScale") + flag("mapLabelSizePolicy", "eRectangleMultiline")},
         {false, false, false, 0, 2, 0.01f, ""}},
        {"an unknown orientation or policy keeps the previous one",
         {flag("mapLabelOrientation", "e2DCameraFacing") + flag("mapLabelSizePolicy", "eConstantScale"),
          flag("mapLabelOrientation", "camera") + flag("mapLabelSizePolicy", "fit")},
         {false, false, false, 1, 0, 0.01f, ""}},
        {"flags a later configuration does not name stay",
         {flag("mapOutlineFont", "on") + flag("mapDebugLabelBBoxes", "on"), flag("mapDebugLabelBBoxes", "off")},
         {false, false, true, 0, 1, 0.01f, ""}},
        {"the ground altitude goes back to 0.01 when not named",
         {flag("mapGroundMaxAltitude", "0.5"), ""},
         defaults},
        {"a ground altitude that is not a number is 0.01", {flag("mapGroundMaxAltitude", "high")}, defaults},
    };
    // The single place has no name, which makes the effect of the debug labels visible in the name
    // lookup.
    const std::string sql = std::string(sVersions) + sTables + "INSERT INTO pois VALUES('S3', 1, 0, '', '');";
    for (const Case& c : cases) {
        // New for each case but shared by the loads within it, so flags can carry over from one
        // load to the next and not from one case to another.
        ConfiguredMap map;
        for (const std::string& flags : c.loads)
            map.load(sql, flags);
        QxMapDatabases& mapDatabases = map.mapDatabases();
        const QxMapLayerBuilder::Flags& flags = mapDatabases.getLayerBuilder().getFlags();
        EXPECT_EQ(flags.mDebugLabels, c.expected.debugLabels) << c.what;
        EXPECT_EQ(flags.mDebugLabelBBoxes, c.expected.debugBoxes) << c.what;
        EXPECT_EQ(flags.mOutlineFont, c.expected.outline) << c.what;
        EXPECT_EQ(flags.mLabelOrientation, c.expected.orientation) << c.what;
        EXPECT_EQ(flags.mLabelSizePolicy, c.expected.sizePolicy) << c.what;
        EXPECT_FLOAT_EQ(mapDatabases.getGroundMaxAltitude(), c.expected.ground) << c.what;
        // Stops the test here if there is no manager, as the next check reads through the pointer.
        ASSERT_NE(mapDatabases.getPlaceColorManager(), nullptr) << c.what;
        // The colour manager has to be given the same altitude as the map databases hold, the
        // default of 0.01 included.
        EXPECT_FLOAT_EQ(mapDatabases.getPlaceColorManager()->getGroundAltitude(), c.expected.ground) << c.what;
        // The preset tells an empty name that was written from one that was never touched. The
        // lookup succeeds for S3 in both situations, since the place exists.
        std::string name = "?";
        EXPECT_TRUE(mapDatabases.getPlaceName("S3", name)) << c.what;
        EXPECT_EQ(name, c.expected.namelessName) << c.what;
    }

    // Without a map database only the flags are read.
    ConfiguredMap map;
    // The empty SQL text leaves the database out of the bundle. The flags come from the
    // configuration, so orientation 2 and altitude 2 still arrive, but there is no place colour
    // manager to pass the altitude to.
    map.load("", flag("mapLabelOrientation", "eCameraFacing") + flag("mapGroundMaxAltitude", "2"));
    EXPECT_EQ(map.mapDatabases().getDatabase(), nullptr);
    EXPECT_EQ(map.mapDatabases().getPlaceColorManager(), nullptr);
    EXPECT_EQ(map.mapDatabases().getLayerBuilder().getFlags().mLabelOrientation, 2);
    EXPECT_FLOAT_EQ(map.mapDatabases().getGroundMaxAltitude(), 2.0f);
}

// The layers are built when a dataset has loaded and cleared when it unloads; meanwhile the place colour
// manager hears of the units the archive manager attaches. Without a map database nothing is built.
TEST(MapDataLoading, DatasetsBuildAndClearTheMapLayers)
{
    const std::string datasets =
        "<dataset name=\"venue\"><layer name=\"floor1\" type=\"QxEmptyLayer\"/></dataset>";
    // The same notices are sent with and without a database; without one they must be accepted and
    // build nothing.
    for (bool withDatabase : {true, false}) {
        ConfiguredMap map;
        map.load(withDatabase ? sMapA : "", "", datasets);
        QxMapDatabases& mapDatabases = map.mapDatabases();
        QxArchiveManager* archiveManager = map.viewer().getArchiveManager();

        // The test sends the notices itself, first loaded and then unloading, so the building of
        // the layers can be checked at each step.
        mapDatabases.notify(QxEngine::QxSceneHost::eDatasetLoaded, &map.viewer());
        EXPECT_EQ(mapDatabases.isMapLayersBuilt(), withDatabase);
        if (withDatabase) {
            // Asked only with a database, because without one the manager is null.
            EXPECT_EQ(mapDatabases.getPlaceColorManager()->getListenedArchiveManager(), archiveManager);
        }

        mapDatabases.notify(QxEngine::QxSceneHost::eDatasetUnloading, &map.viewer());
        EXPECT_FALSE(mapDatabases.isMapLayersBuilt());
        if (withDatabase) {
            // The manager has to let go of the archive manager when the dataset goes, so that it
            // no longer hears of units once the layers are cleared.
            EXPECT_EQ(mapDatabases.getPlaceColorManager()->getListenedArchiveManager(), nullptr);
        }

        // Other codes change nothing.
        for (unsigned code : {0u, 6u, 10u, 13u, 16u, 99u})
            mapDatabases.notify(code, &map.viewer());
        // The layers are already cleared at this point, so this shows that none of these codes
        // builds them.
        EXPECT_FALSE(mapDatabases.isMapLayersBuilt());
        // The database belongs to the configuration and not to the dataset: it is still open after
        // the dataset has gone.
        EXPECT_EQ(mapDatabases.getDatabase() != nullptr, withDatabase);
    }
}
