/*
 * Checks how the map database object turns a table's listed version into a reader. SQL text builds
 * a database, `useDatabase` attaches it, and a probe function asks for one kind of reader, lets it
 * read the fixture and returns its dynamic type with the rows as text. The main test runs a table
 * of versions through those probes. The others cover caching, version lookup, loading and
 * unloading, tags and the floors reader. Nothing but null comes from the factories until a
 * database with a `pois` table that can be queried is attached, so the SQL of each fixture that
 * expects a reader starts with that table.
 */
#include "MapTestDatabase.h"

#include "application/QxApplicationImpl.h"
#include "application/QxViewer.h"
#include "map/QxBundleDatabase.h"
#include "map/QxMapDatabases.h"
#include "mapdata/QxDatasetDAO.h"
#include "mapdata/QxFloorDAO.h"
#include "mapdata/QxMapImageDAO.h"
#include "mapdata/QxMapImageDAOV1.h"
#include "mapdata/QxMapImageDAOV2.h"
#include "mapdata/QxMapImageRecord.h"
#include "mapdata/QxMapImageRecordV1.h"
#include "mapdata/QxMapImageRecordV2.h"
#include "mapdata/QxMapLabelBBDAO.h"
#include "mapdata/QxMapLabelBBDAOV2.h"
#include "mapdata/QxMapLabelBBDAOV3.h"
#include "mapdata/QxMapLabelBBDAOV4.h"
#include "mapdata/QxMapLabelBBRecordV3.h"
#include "mapdata/QxMapShapeDAO.h"
#include "mapdata/QxMapShapeDAOV1.h"
#include "mapdata/QxPoiDAO.h"
#include "mapdata/QxPointDAOImpl.h"
#include "mapdata/QxPolygonDAO.h"
#include "mapdata/QxViewpointDAO.h"
#include "scene/QxIViewPoint.h"
#include "scene/QxSpatialTagMap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// The map databases of a no-display application, using a map database written from SQL text.
class MapFixture
{
public:
    // The SQL is run first, as the database is the first member. The database is then attached by
    // plain pointer, so a fixture is ready for reader requests as soon as it is constructed.
    explicit MapFixture(const std::string& sql) : mDatabase(sql)
    {
        // The factory returns the interface type, while the map databases are built on the
        // implementation, hence the downcast. The unique_ptr takes ownership of the result.
        mApplication.reset(static_cast<QxApplication::QxApplicationImpl*>(
            QxApplication::QxIApplication::createApplicationNOHEAD()));
        mMapDatabases = std::make_unique<QxMapDatabases>(mApplication.get());
        mMapDatabases->useDatabase(&mDatabase.database());
    }

    // Borrowed: the pointer, and the readers obtained through it, must not be used after the
    // fixture is gone.
    QxMapDatabases* mapDatabases() { return mMapDatabases.get(); }
    MapTestDatabase& database() { return mDatabase; }
    QxApplication::QxApplicationImpl& application() { return *mApplication; }

private:
    // Declaration order matters. Members are destroyed in reverse, so the map databases go first,
    // then the application they were given, and last the database they point to.
    MapTestDatabase mDatabase;
    std::unique_ptr<QxApplication::QxApplicationImpl> mApplication;
    std::unique_ptr<QxMapDatabases> mMapDatabases;
};

// One place, 'B1-01', which the rows of the other fixtures refer to. It also serves as the data
// for the `pois` reader itself, which is why the `pois` cases add no SQL of their own.
const char* const sPois = "CREATE TABLE pois(poiID TEXT, floorID INTEGER, type INTEGER, name TEXT, url TEXT);"
                          "INSERT INTO pois VALUES('B1-01', 1, 2, 'Bakery', '');";

// `tableVersions` with one row per entry, in order.
std::string versions(const std::vector<std::pair<std::string, int>>& rows)
{
    // An empty list still creates the table, with no rows in it. A name given twice becomes two
    // rows, which the test of the later row relies on.
    std::string sql = "CREATE TABLE tableVersions(tableName TEXT, version INTEGER);";
    // Names are pasted between quotes without escaping, so they must not contain a quote.
    // {"floors", 1} becomes VALUES('floors', 1).
    for (const auto& row : rows)
        sql += "INSERT INTO tableVersions VALUES('" + row.first + "', " + std::to_string(row.second) + ");";
    return sql;
}

std::string describe(const QxMapImageRecordV2& r)
{
    // Default stream formatting drops trailing zeros, so a width of 4.0 appears as "4", and
    // expected strings must be written that way. An empty name leaves two separators side by side.
    std::ostringstream text;
    text << r.mPoiID << "|" << r.mFloorID << "|" << r.mLod << "|" << r.mType << "|" << r.mImageName << "|"
         << r.mCenterX << "|" << r.mCenterY << "|" << r.mAltitude << "|" << r.mWidth << "|" << r.mHeight << "|"
         << r.mAngle << "|" << r.mDatasetName << "|" << r.mFloorName;
    return text.str();
}

// What a factory gave: the reader's type (null: none) and what it read of the fixture.
struct Probe
{
    // Points to a type_info object, which lives as long as the program, so a Probe can be kept
    // after its reader and fixture are gone.
    const std::type_info* mReader = nullptr;
    // Also empty when a reader exists but read nothing, so only mReader tells whether there was a
    // reader.
    std::string mRead;
};

// Like the other probes, it returns an empty Probe for a null reader and otherwise the type and
// the text. The row (4, 'B1-01', 1.5, 2.5, 3.5, 90) gives "4|B1-01|1.5|3.5;": the y value and the
// heading are not compared.
Probe probePoints(QxMapDatabases& mapDatabases)
{
    QxPointDAO* reader = mapDatabases.createPointDAO();
    if (!reader)
        return {};
    // The map is ordered by point ID, so the text does not depend on the order of the rows in the
    // table.
    std::map<uint32_t, QxPointDAO::Point> points;
    // The result of the call is not looked at here. A read that fails shows up as text that
    // differs from the expected string.
    reader->getPoints(points, nullptr);
    std::ostringstream text;
    for (const auto& point : points)
        text << point.first << "|" << point.second.mPoiID << "|" << point.second.mPosition.mXOrLongitude << "|"
             << point.second.mPosition.mZOrAltitude << ";";
    // typeid of the dereferenced pointer gives the class that was really made, not the declared
    // QxPointDAO. That is how QxPointDAOImpl<0u> and QxPointDAOImpl<1u> are told apart.
    return {&typeid(*reader), text.str()};
}

// The key of the map is the place ID, so the shared place gives "B1-01|Bakery;".
Probe probePois(QxMapDatabases& mapDatabases)
{
    QxPoiDAO* reader = mapDatabases.createPoiDAO();
    if (!reader)
        return {};
    std::map<std::string, QxPoiDAO::Poi> pois;
    reader->getPois(pois);
    std::ostringstream text;
    for (const auto& poi : pois)
        text << poi.first << "|" << poi.second.mName << ";";
    return {&typeid(*reader), text.str()};
}

// Only the number of points is compared, not their coordinates: '0 0,4 0,4 3' holds three
// comma-separated pairs and gives "6|B1-01|3;".
Probe probePolygons(QxMapDatabases& mapDatabases)
{
    QxPolygonDAO* reader = mapDatabases.createPolygonDAO();
    if (!reader)
        return {};
    std::map<uint32_t, QxPolygonDAO::Polygon> polygons;
    reader->readPolygons(polygons, nullptr);
    std::ostringstream text;
    for (const auto& polygon : polygons)
        text << polygon.first << "|" << polygon.second.mPoiID << "|" << polygon.second.mPoints.size() << ";";
    return {&typeid(*reader), text.str()};
}

// The images of every place, read in the reader's own layout as the map module does and converted to the
// latest layout.
Probe probeImages(QxMapDatabases& mapDatabases)
{
    QxMapImageDAO* reader = mapDatabases.createMapImageDAO();
    if (!reader)
        return {};
    std::string read;
    // The factory's return type is the layout-0 reader, whose records have no angle or names. The
    // cast finds the real layout so that the call fills the matching record type and those columns
    // take part in the comparison.
    if (auto* v2 = dynamic_cast<QxMapImageDAOV2*>(reader)) {
        std::vector<QxMapImageRecordV2> records;
        // The empty prefix selects every image that has a place ID, which lets one call read the
        // whole table.
        v2->getImagesByPlaceIDPrefix("", records);
        for (const auto& record : records)
            read += describe(record) + ";";
    } else if (auto* v1 = dynamic_cast<QxMapImageDAOV1*>(reader)) {
        // Converting a layout-1 record puts its single name in the floor name and leaves the
        // dataset name empty, so the text ends in "30||Level 2;".
        std::vector<QxMapImageRecordV1> records;
        v1->getImagesByPlaceIDPrefix("", records);
        for (const auto& record : records)
            read += describe(QxMapImageRecordV2(record)) + ";";
    } else {
        // Layout 0 has neither angle nor names. The conversion supplies an angle of 0 and two
        // empty names, and the dataset ID lands in the floor ID.
        std::vector<QxMapImageRecord> records;
        reader->getImagesByPlaceIDPrefix("", records);
        for (const auto& record : records)
            read += describe(QxMapImageRecordV2(record)) + ";";
    }
    return {&typeid(*reader), read};
}

// Every box in the latest record, read from a statement of the caller's as the layer builder does.
Probe probeLabelBoxes(QxMapDatabases& mapDatabases)
{
    QxMapLabelBBDAO* reader = mapDatabases.createMapLabelBBDAO();
    if (!reader)
        return {};
    // The caller owns the prepared statement, and the unique_ptr releases it on return. The reader
    // only interprets the rows.
    std::unique_ptr<QxStatement> all(mapDatabases.getDatabase()->prepare("SELECT * FROM mapLabelBBs"));
    std::ostringstream text;
    QxMapLabelBBRecordV3 box;
    // Each readLatest call moves to the next row and returns false at the end, so no separate step
    // is made. The test of `all` covers a statement that could not be prepared, which leaves the
    // text empty.
    while (all && reader->readLatest(all.get(), box))
        text << box.mPoiID << "|" << box.mDatasetOrFloorID << "|" << box.mCenterX << "|" << box.mCenterY << "|"
             << box.mFontColor << "|" << box.mAngleInDegrees << "|" << box.mName << ";";
    return {&typeid(*reader), text.str()};
}

// Both layouts end up in the same record type. The route ID exists only in layout 0, so a layout-1
// shape shows 0 in that position.
Probe probeShapes(QxMapDatabases& mapDatabases)
{
    QxMapShapeDAO* reader = mapDatabases.createMapShapeDAO();
    if (!reader)
        return {};
    std::vector<QxMapShapeRecord> shapes;
    reader->getAllShapes(shapes);
    std::ostringstream text;
    for (const QxMapShapeRecord& shape : shapes)
        text << shape.mPoiID << "|" << shape.mRouteID << "|" << shape.mAuxNumber << "|" << shape.mAuxText << "|"
             << shape.mSpatialReference << ";";
    return {&typeid(*reader), text.str()};
}

// Looks up the one place of the fixture. Its row stores pitch before heading, whereas the text has
// heading first: -30, 45 in the table become "45|-30", so mixing up the two columns would change
// the result.
Probe probeViewpoints(QxMapDatabases& mapDatabases)
{
    QxViewpointDAO* reader = mapDatabases.createViewpointDAO();
    if (!reader)
        return {};
    QxEngine::QxIViewPoint viewpoint;
    reader->getViewpointForPlace("B1-01", viewpoint);
    std::ostringstream text;
    text << viewpoint.mPosition.mXOrLongitude << "|" << viewpoint.mHeading << "|" << viewpoint.mPitch;
    return {&typeid(*reader), text.str()};
}

// Looks the dataset up by name. The `datasets` table has no heights: -1.5 and 4 come from the
// `floors` row whose datasetID is 2, the ID of 'main'.
Probe probeDatasets(QxMapDatabases& mapDatabases)
{
    QxDatasetDAO* reader = mapDatabases.createDatasetDAO();
    if (!reader)
        return {};
    QxDatasetDAO::Dataset dataset;
    reader->getDataset("main", dataset);
    std::ostringstream text;
    text << dataset.mID << "|" << dataset.mName << "|" << dataset.mZMin << "|" << dataset.mZMax;
    return {&typeid(*reader), text.str()};
}

// The coordinates all differ, so a reader that took the wrong column would give different text.
// The height 3.5 is what appears as mZOrAltitude.
const char* const sPoints = "CREATE TABLE points(ID INTEGER, poiID TEXT, x REAL, y REAL, height REAL,"
                            " headingInDegrees REAL);"
                            "INSERT INTO points VALUES(4, 'B1-01', 1.5, 2.5, 3.5, 90);";
// The `floors` table is present but empty, so the polygon is read with no floor to match it.
const char* const sPolygons =
    "CREATE TABLE floors(ID INTEGER, datasetID INTEGER, name TEXT, zmin REAL, zmax REAL);"
    "CREATE TABLE polygons(ID INTEGER, poiID TEXT, points TEXT, isGeofence INTEGER);"
    "INSERT INTO polygons VALUES(6, 'B1-01', '0 0,4 0,4 3', 0);";
const char* const sViewpoints = "CREATE TABLE viewpoints(ID INTEGER, poiID TEXT, x REAL, y REAL, z REAL,"
                                " pitchInDegrees REAL, headingInDegrees REAL, isForMap INTEGER);"
                                "INSERT INTO viewpoints VALUES(1, 'B1-01', 7.5, 1, 2, -30, 45, 1);";
// The table is called `datasets`, but the key listed in `tableVersions` for it is "dataset".
const char* const sDatasets =
    "CREATE TABLE datasets(ID INTEGER, name TEXT);"
    "INSERT INTO datasets VALUES(2, 'main');"
    "CREATE TABLE floors(ID INTEGER, datasetID INTEGER, name TEXT, zmin REAL, zmax REAL);"
    "INSERT INTO floors VALUES(1, 2, 'Level 1', -1.5, 4);";

// One image in each layout's columns.
const char* const sImageLayouts[3] = {
    "CREATE TABLE mapImages(ID INTEGER, poiID TEXT, datasetID INTEGER, lod INTEGER, type TEXT, imageName TEXT,"
    " centerX REAL, centerY REAL, altitude REAL, width REAL, height REAL);"
    "INSERT INTO mapImages VALUES(1, 'B1-01', 3, 1, 'logo', 'bakery', 1.5, 2.5, 3.5, 4, 5);",
    "CREATE TABLE mapImages(ID INTEGER, poiID TEXT, datasetID INTEGER, lod INTEGER, type TEXT, imageName TEXT,"
    " centerX REAL, centerY REAL, altitude REAL, width REAL, height REAL, angleInDegrees REAL, name TEXT);"
    "INSERT INTO mapImages VALUES(1, 'B1-01', 3, 1, 'logo', 'bakery', 1.5, 2.5, 3.5, 4, 5, 30, 'Level 2');",
    "CREATE TABLE mapImages(ID INTEGER, poiID TEXT, floorID INTEGER, lod INTEGER, type TEXT, imageName TEXT,"
    " centerX REAL, centerY REAL, altitude REAL, width REAL, height REAL, angleInDegrees REAL, datasetName TEXT,"
    " floorName TEXT);"
    "INSERT INTO mapImages VALUES(1, 'B1-01', 3, 1, 'logo', 'bakery', 1.5, 2.5, 3.5, 4, 5, 30, 'main',"
    " 'Level 2');",
};

// One box in each layout's columns: corners (0), corners with a colour (2), centre (3), centre on a floor (4).
const char* const sLabelLayouts[5] = {
    "CREATE TABLE mapLabelBBs(ID INTEGER, poiID TEXT, datasetID INTEGER, lod INTEGER, type TEXT, leftX REAL,"
    " topY REAL, altitude REAL, width REAL, height REAL, priority INTEGER);"
    "INSERT INTO mapLabelBBs VALUES(1, 'B1-01', 3, 0, 'name', 10, 20, 1, 4, 2, 1);",
    nullptr,
    "CREATE TABLE mapLabelBBs(ID INTEGER, poiID TEXT, datasetID INTEGER, lod INTEGER, type TEXT, leftX REAL,"
    " topY REAL, altitude REAL, width REAL, height REAL, priority INTEGER, fontColor INTEGER);"
    "INSERT INTO mapLabelBBs VALUES(1, 'B1-01', 3, 0, 'name', 10, 20, 1, 4, 2, 1, 16711935);",
    "CREATE TABLE mapLabelBBs(ID INTEGER, poiID TEXT, datasetID INTEGER, lod INTEGER, type TEXT, centerX REAL,"
    " centerY REAL, altitude REAL, width REAL, height REAL, priority INTEGER, fontColor INTEGER,"
    " angleInDegrees REAL, name TEXT);"
    "INSERT INTO mapLabelBBs VALUES(1, 'B1-01', 3, 0, 'name', 12, 19, 1, 4, 2, 1, 7, 15, 'roofs');",
    "CREATE TABLE mapLabelBBs(ID INTEGER, poiID TEXT, floorID INTEGER, lod INTEGER, type TEXT, centerX REAL,"
    " centerY REAL, altitude REAL, width REAL, height REAL, priority INTEGER, fontColor INTEGER,"
    " angleInDegrees REAL, floorName TEXT);"
    "INSERT INTO mapLabelBBs VALUES(1, 'B1-01', 5, 0, 'name', 12, 19, 1, 4, 2, 1, 7, 15, 'Level 1');",
};

// One shape in each layout's positions.
const char* const sShapeLayouts[2] = {
    "CREATE TABLE mapShapes(ID INTEGER, poiID TEXT, routeID INTEGER, kind INTEGER, note TEXT,"
    " spatialReference TEXT);"
    "INSERT INTO mapShapes VALUES(1, 'B1-01', 5, 6, 'n', 'floors/0/1');",
    "CREATE TABLE mapShapes(ID INTEGER, poiID TEXT, kind INTEGER, note TEXT, spatialReference TEXT);"
    "INSERT INTO mapShapes VALUES(1, 'B1-01', 6, 'n', 'floors/0/1');",
};

} // namespace

TEST(MapDatabases, EveryTableVersionGivesItsReaderOrNone)
{
    // Expected after conversion to the latest layout: the dataset ID 3 stands in the floor ID's
    // place, the angle is 0 and both names are empty.
    const std::string image0 = "B1-01|3|1|logo|bakery|1.5|2.5|3.5|4|5|0||;";
    const std::string image2 = "B1-01|3|1|logo|bakery|1.5|2.5|3.5|4|5|30|main|Level 2;";
    // Corner layouts store the left and top edges, and the reader turns them into a centre. With
    // left 10 and width 4, x is 10 + 4 / 2 = 12. With top 20 and height 2, y is 20 - 2 / 2 = 19,
    // since y grows upwards. Without a colour column the colour reads as 255, and the angle and
    // name take 0 and empty.
    const std::string cornerBox = "B1-01|3|12|19|255|0|;";
    const std::string shape0 = "B1-01|5|6|n|floors/0/1;";
    // The same shape without a routeID column, so the route reads as 0 instead of 5.
    const std::string shape1 = "B1-01|0|6|n|floors/0/1;";
    struct Case
    {
        const char* table; // the key in tableVersions
        int version;       // -1: not listed
        std::string fixture;
        // The probe decides which factory method is called. It must belong to the same table as
        // the version key, or the listed version would have no bearing on the result.
        Probe (*probe)(QxMapDatabases&);
        const std::type_info* reader; // null: none
        std::string read;
    };
    // For each table the rows run from unlisted through the supported versions to at least one
    // above them. Unlisted and 0 must agree. Above the range the fixture keeps the newest layout's
    // columns, so a null reader is due to the version alone. Some versions share a reader: images
    // 2 and 3, label boxes 0 and 1, label boxes 4 and 5. `pois` accepts only 2 and `polygons` only
    // 1, so for these two an unlisted table gives no reader.
    const Case cases[] = {
        {"points", -1, sPoints, probePoints, &typeid(QxPointDAOImpl<0u>), "4|B1-01|1.5|3.5;"},
        {"points", 0, sPoints, probePoints, &typeid(QxPointDAOImpl<0u>), "4|B1-01|1.5|3.5;"},
        {"points", 1, sPoints, probePoints, &typeid(QxPointDAOImpl<1u>), "4|B1-01|1.5|3.5;"},
        {"points", 2, sPoints, probePoints, nullptr, ""},
        {"points", 6, sPoints, probePoints, nullptr, ""},
        {"pois", -1, "", probePois, nullptr, ""},
        {"pois", 0, "", probePois, nullptr, ""},
        {"pois", 1, "", probePois, nullptr, ""},
        {"pois", 2, "", probePois, &typeid(QxPoiDAO), "B1-01|Bakery;"},
        {"pois", 3, "", probePois, nullptr, ""},
        {"polygons", -1, sPolygons, probePolygons, nullptr, ""},
        {"polygons", 0, sPolygons, probePolygons, nullptr, ""},
        {"polygons", 1, sPolygons, probePolygons, &typeid(QxPolygonDAO), "6|B1-01|3;"},
        {"polygons", 2, sPolygons, probePolygons, nullptr, ""},
        {"mapImages", -1, sImageLayouts[0], probeImages, &typeid(QxMapImageDAO), image0},
        {"mapImages", 0, sImageLayouts[0], probeImages, &typeid(QxMapImageDAO), image0},
        {"mapImages", 1, sImageLayouts[1], probeImages, &typeid(QxMapImageDAOV1),
         "B1-01|3|1|logo|bakery|1.5|2.5|3.5|4|5|30||Level 2;"},
        {"mapImages", 2, sImageLayouts[2], probeImages, &typeid(QxMapImageDAOV2), image2},
        {"mapImages", 3, sImageLayouts[2], probeImages, &typeid(QxMapImageDAOV2), image2},
        {"mapImages", 4, sImageLayouts[2], probeImages, nullptr, ""},
        {"mapImages", 5, sImageLayouts[2], probeImages, nullptr, ""},
        {"mapLabelBBs", -1, sLabelLayouts[0], probeLabelBoxes, &typeid(QxMapLabelBBDAO), cornerBox},
        {"mapLabelBBs", 0, sLabelLayouts[0], probeLabelBoxes, &typeid(QxMapLabelBBDAO), cornerBox},
        {"mapLabelBBs", 1, sLabelLayouts[0], probeLabelBoxes, &typeid(QxMapLabelBBDAO), cornerBox},
        {"mapLabelBBs", 2, sLabelLayouts[2], probeLabelBoxes, &typeid(QxMapLabelBBDAOV2),
         "B1-01|3|12|19|16711935|0|;"},
        {"mapLabelBBs", 3, sLabelLayouts[3], probeLabelBoxes, &typeid(QxMapLabelBBDAOV3),
         "B1-01|3|12|19|7|15|roofs;"},
        {"mapLabelBBs", 4, sLabelLayouts[4], probeLabelBoxes, &typeid(QxMapLabelBBDAOV4),
         "B1-01|5|12|19|7|15|Level 1;"},
        {"mapLabelBBs", 5, sLabelLayouts[4], probeLabelBoxes, &typeid(QxMapLabelBBDAOV4),
         "B1-01|5|12|19|7|15|Level 1;"},
        {"mapLabelBBs", 6, sLabelLayouts[4], probeLabelBoxes, nullptr, ""},
        {"mapShapes", -1, sShapeLayouts[0], probeShapes, &typeid(QxMapShapeDAO), shape0},
        {"mapShapes", 0, sShapeLayouts[0], probeShapes, &typeid(QxMapShapeDAO), shape0},
        {"mapShapes", 1, sShapeLayouts[1], probeShapes, &typeid(QxMapShapeDAOV1), shape1},
        {"mapShapes", 2, sShapeLayouts[1], probeShapes, nullptr, ""},
        {"viewpoints", -1, sViewpoints, probeViewpoints, &typeid(QxViewpointDAO), "7.5|45|-30"},
        {"viewpoints", 0, sViewpoints, probeViewpoints, &typeid(QxViewpointDAO), "7.5|45|-30"},
        {"viewpoints", 1, sViewpoints, probeViewpoints, &typeid(QxViewpointDAO), "7.5|45|-30"},
        {"viewpoints", 2, sViewpoints, probeViewpoints, nullptr, ""},
        {"dataset", -1, sDatasets, probeDatasets, &typeid(QxDatasetDAO), "2|main|-1.5|4"},
        {"dataset", 0, sDatasets, probeDatasets, &typeid(QxDatasetDAO), "2|main|-1.5|4"},
        {"dataset", 1, sDatasets, probeDatasets, &typeid(QxDatasetDAO), "2|main|-1.5|4"},
        {"dataset", 2, sDatasets, probeDatasets, nullptr, ""},
    };
    for (const Case& c : cases) {
        // Printed with a failure, for example "mapImages 3", to identify the row of the table.
        const std::string what = std::string(c.table) + " " + std::to_string(c.version);
        // The polygon reader reads only with "floors" at 1 as well.
        std::vector<std::pair<std::string, int>> listed{{"floors", 1}};
        // -1 leaves the name out altogether, while 0 writes an explicit row. Both paths are meant
        // to lead to the same reader.
        if (c.version >= 0)
            listed.emplace_back(c.table, c.version);
        // A new fixture for each case is necessary: a reader is kept once made, so with a shared
        // object the later versions of a table would get the reader of an earlier one.
        MapFixture fixture(std::string(sPois) + versions(listed) + c.fixture);
        const Probe first = c.probe(*fixture.mapDatabases());
        if (!c.reader) {
            EXPECT_EQ(first.mReader, nullptr) << what;
            // Nothing was kept: the next call looks again, and finds none again.
            EXPECT_EQ(c.probe(*fixture.mapDatabases()).mReader, nullptr) << what;
            continue;
        }
        // The next check dereferences the pointer, so a null here has to stop the test, along with
        // the cases still to come.
        ASSERT_NE(first.mReader, nullptr) << what;
        // Compares the type_info objects themselves rather than their addresses, since equal types
        // are not guaranteed to share one address.
        EXPECT_EQ(*first.mReader, *c.reader) << what;
        EXPECT_EQ(first.mRead, c.read) << what;
    }
}

TEST(MapDatabases, AReaderIsMadeOnceAndKept)
{
    // There is no `mapShapes` table in this SQL. The shape reader is still expected, because an
    // unlisted table counts as version 0 and making a reader does not need the table to exist.
    MapFixture fixture(std::string(sPois) + versions({{"mapImages", 1}, {"pois", 2}}) + sImageLayouts[1]);
    QxMapDatabases& mapDatabases = *fixture.mapDatabases();
    QxMapImageDAO* images = mapDatabases.createMapImageDAO();
    QxPoiDAO* pois = mapDatabases.createPoiDAO();
    QxMapShapeDAO* shapes = mapDatabases.createMapShapeDAO();
    // Without these null checks the comparisons below would also pass if both calls returned null.
    ASSERT_NE(images, nullptr);
    ASSERT_NE(pois, nullptr);
    ASSERT_NE(shapes, nullptr);
    // A second request must give the same pointer, so callers can ask again instead of storing the
    // reader.
    EXPECT_EQ(mapDatabases.createMapImageDAO(), images);
    EXPECT_EQ(mapDatabases.createPoiDAO(), pois);
    EXPECT_EQ(mapDatabases.createMapShapeDAO(), shapes);
}

TEST(MapDatabases, TheLaterRowOfATableWinsAndUnlistedTablesAreVersion0)
{
    struct Case
    {
        std::string tableVersions;
        unsigned images;
        unsigned shapes;
    };
    // The first case separates two `mapImages` rows with another table's row, and the last one, 2,
    // counts. In the second the later value is the smaller one, 0, which shows that position
    // decides and not the highest number. The empty string gives a database with no
    // `tableVersions` at all.
    const Case cases[] = {
        {versions({{"mapImages", 1}, {"mapShapes", 1}, {"mapImages", 2}}), 2, 1},
        {versions({{"mapImages", 2}, {"mapImages", 0}}), 0, 0},
        // Names are exact.
        {versions({{"MapImages", 2}, {"mapShapes ", 1}}), 0, 0},
        {"", 0, 0},
        // A table of that name with other columns lists nothing.
        {"CREATE TABLE tableVersions(a TEXT, b INTEGER); INSERT INTO tableVersions VALUES('mapImages', 2);", 0, 0},
    };
    for (const Case& c : cases) {
        MapFixture fixture(std::string(sPois) + c.tableVersions);
        // 99 is no version used here. If a lookup left its argument alone instead of writing 0,
        // the 99 would remain and the check would fail.
        unsigned images = 99;
        unsigned shapes = 99;
        unsigned unlisted = 99;
        fixture.mapDatabases()->getTableVersion("mapImages", images);
        fixture.mapDatabases()->getTableVersion("mapShapes", shapes);
        // No case lists "ranges", so its version must be 0 whatever else the table holds.
        fixture.mapDatabases()->getTableVersion("ranges", unlisted);
        EXPECT_EQ(images, c.images) << c.tableVersions;
        EXPECT_EQ(shapes, c.shapes) << c.tableVersions;
        EXPECT_EQ(unlisted, 0u) << c.tableVersions;
    }
}

TEST(MapDatabases, NoReaderIsMadeUntilTheMapDataIsLoaded)
{
    // The two databases hold the same versions, images and shapes and differ only in the `pois`
    // table, so any difference in behaviour comes from that table.
    MapTestDatabase withoutPlaces(versions({{"mapImages", 1}}) + sImageLayouts[1] + sShapeLayouts[0]);
    MapTestDatabase withPlaces(std::string(sPois) + versions({{"mapImages", 1}}) + sImageLayouts[1] +
                               sShapeLayouts[0]);
    // MapFixture attaches a database in its constructor. This test needs the state before that, so
    // it builds the parts by hand.
    std::unique_ptr<QxApplication::QxApplicationImpl> application(
        static_cast<QxApplication::QxApplicationImpl*>(QxApplication::QxIApplication::createApplicationNOHEAD()));
    QxMapDatabases mapDatabases(application.get());
    EXPECT_EQ(mapDatabases.getApplication(), application.get());

    EXPECT_EQ(mapDatabases.getDatabase(), nullptr);
    EXPECT_FALSE(mapDatabases.isMapDataLoaded());
    EXPECT_EQ(mapDatabases.createMapImageDAO(), nullptr);
    EXPECT_EQ(mapDatabases.createMapShapeDAO(), nullptr);
    EXPECT_EQ(mapDatabases.getFloorDAO(), nullptr);

    // A database whose pois table cannot be queried holds no map data.
    mapDatabases.useDatabase(&withoutPlaces.database());
    // The pointer is kept even though no map data was found, so a non-null getDatabase does not
    // mean that readers can be had. isMapDataLoaded is the one to ask.
    EXPECT_EQ(mapDatabases.getDatabase(), &withoutPlaces.database());
    EXPECT_FALSE(mapDatabases.isMapDataLoaded());
    EXPECT_EQ(mapDatabases.createMapImageDAO(), nullptr);
    EXPECT_EQ(mapDatabases.createMapShapeDAO(), nullptr);

    // Attached without an unload in between. The null results from the previous database must not
    // have been remembered.
    mapDatabases.useDatabase(&withPlaces.database());
    EXPECT_TRUE(mapDatabases.isMapDataLoaded());
    QxMapImageDAO* images = mapDatabases.createMapImageDAO();
    // typeid throws on a dereferenced null pointer, so the check has to come first.
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(typeid(*images), typeid(QxMapImageDAOV1));
    // `mapShapes` is not listed, so this is the version 0 reader.
    EXPECT_NE(mapDatabases.createMapShapeDAO(), nullptr);

    // Unloading drops the database pointer, the readers and the versions together.
    mapDatabases.unloadMapData();
    EXPECT_EQ(mapDatabases.getDatabase(), nullptr);
    EXPECT_FALSE(mapDatabases.isMapDataLoaded());
    EXPECT_EQ(mapDatabases.createMapImageDAO(), nullptr);
    // The database just unloaded lists `mapImages` as 1. Reading 0 shows that its versions went
    // with it.
    unsigned version = 99;
    mapDatabases.getTableVersion("mapImages", version);
    EXPECT_EQ(version, 0u);

    // The next database is read afresh: its versions, its readers.
    MapTestDatabase next(std::string(sPois) + versions({{"mapImages", 2}}) + sImageLayouts[2]);
    mapDatabases.useDatabase(&next.database());
    // Had either the old reader or the old version 1 survived the unload, this would be a
    // QxMapImageDAOV1.
    images = mapDatabases.createMapImageDAO();
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(typeid(*images), typeid(QxMapImageDAOV2));
}

TEST(MapDatabases, TheTagsAreThoseOfTheViewersTagMap)
{
    std::unique_ptr<QxApplication::QxApplicationImpl> application(
        static_cast<QxApplication::QxApplicationImpl*>(QxApplication::QxIApplication::createApplicationNOHEAD()));
    QxSpatialTagMap& tags = *application->getEngineContext()->getViewer()->getTagMap();
    // Made before the map databases exist, so that their constructor meets a name already in the
    // map. It has to take over that tag, which the last check of this test confirms.
    const QxSpatialTag earlier = tags.getOrCreateTag("query");
    // No database is attached in this test: the tags are available without one.
    QxMapDatabases mapDatabases(application.get());
    // The names must match exactly as spelled, and the spelling is not uniform: two use mixed
    // case, the others are all lower case.
    const std::pair<QxMapDatabases::Tag, const char*> names[] = {
        {QxMapDatabases::eSpatialLayoutTag, "spatialLayout"},
        {QxMapDatabases::eSpatialReferenceTag, "spatialReference"},
        {QxMapDatabases::eLayerTag, "qxlayer"},
        {QxMapDatabases::eQueryTag, "query"},
        {QxMapDatabases::eNotifyPoiSelectedOnClickTag, "notifypoiselectedonclick"},
    };
    for (const auto& name : names) {
        // Checked first because equality alone could not tell a proper tag from two invalid ones.
        EXPECT_TRUE(mapDatabases.getTag(name.first).isValid()) << name.second;
        EXPECT_EQ(mapDatabases.getTag(name.first), tags.findTag(name.second)) << name.second;
    }
    EXPECT_EQ(mapDatabases.getTag(QxMapDatabases::eQueryTag), earlier);
}

// The floors reader is the bundle database's: asked for once the map data is loaded, forgotten (not
// deleted) at unload. The readers read the bundle's own connection.
TEST(MapDatabases, TheFloorsReaderComesFromTheBundleDatabase)
{
    struct Case
    {
        int floorsVersion;
        bool reader;
    };
    // Floors version 1 gives a reader and 2 does not. The checks below hold in both cases, with
    // `floors` being null in the second.
    for (const Case c : {Case{1, true}, Case{2, false}}) {
        TempDir dir;
        // The configuration lies in "bundle" and names "maps/venue.db", which is to be found under
        // the neighbouring "config" directory. Both directories must exist before anything is
        // written into them.
        std::filesystem::create_directories(dir.file("config/maps"));
        std::filesystem::create_directories(dir.file("bundle"));
        writeSqlDatabase(dir.file("config/maps/venue.db"),
                         std::string(sPois) + versions({{"floors", c.floorsVersion}}) + sShapeLayouts[0] +
                             "CREATE TABLE floors(ID INTEGER, name TEXT, zmin REAL, zmax REAL);"
                             "INSERT INTO floors VALUES(1, 'Ground', -1, 4);");
        const std::string config = dir.write(
            "bundle/qx_config.xml", "<qxconfig><resources><databases><database resource=\"maps/venue.db\"/>"
                                    "</databases></resources></qxconfig>");
        std::unique_ptr<QxApplication::QxApplicationImpl> application(
            static_cast<QxApplication::QxApplicationImpl*>(
                QxApplication::QxIApplication::createApplicationNOHEAD()));
        // Setting up from a configuration may print to standard output. The text is captured and
        // dropped to keep it out of the test's own output.
        testing::internal::CaptureStdout();
        ASSERT_EQ(application->getEngineContext()->getViewer()->setupFromConfiguration(config, 0, ""), 0);
        testing::internal::GetCapturedStdout();
        QxBundleDatabase* bundle = application->getBundleDatabase();
        ASSERT_NE(bundle, nullptr);
        // The database is handed on below, so it has to be open by now.
        ASSERT_NE(bundle->getDatabase(), nullptr);
        {
            // The inner block ends the life of the map databases before the configuration is
            // unloaded, while the connection they were given is still there.
            QxMapDatabases mapDatabases(application.get());
            EXPECT_EQ(mapDatabases.getBundleDatabase(), bundle);
            // The bundle database is already known at this point, but its floors reader is not
            // passed on until map data is loaded.
            EXPECT_EQ(mapDatabases.getFloorDAO(), nullptr);

            mapDatabases.useDatabase(bundle->getDatabase());
            ASSERT_TRUE(mapDatabases.isMapDataLoaded());
            QxFloorDAO* floors = mapDatabases.getFloorDAO();
            EXPECT_EQ(floors != nullptr, c.reader) << c.floorsVersion;
            // The same object as the bundle's, not a second reader on the same table. For version
            // 2 both sides are null.
            EXPECT_EQ(floors, bundle->getFloorDAO());
            std::map<std::string, std::string> placeIDs;
            ASSERT_NE(mapDatabases.createMapShapeDAO(), nullptr);
            // Reads through the bundle's connection. The single shape has the reference
            // 'floors/0/1', hence one entry in the map.
            EXPECT_TRUE(mapDatabases.createMapShapeDAO()->getPlaceIDsBySpatialReference(placeIDs));
            EXPECT_EQ(placeIDs.size(), 1u);

            mapDatabases.unloadMapData();
            EXPECT_EQ(mapDatabases.getFloorDAO(), nullptr);
            // The bundle still returns the same pointer: it owns the reader, and unloading the map
            // data only lets go of it here.
            EXPECT_EQ(bundle->getFloorDAO(), floors);
        }
        application->getEngineContext()->getViewer()->unloadConfiguration();
    }
}
