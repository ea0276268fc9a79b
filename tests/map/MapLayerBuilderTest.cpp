// The map layer builder on a no-display application whose viewer has a dataset loaded: the sample venue's
// bundle, or a configuration of empty layers named after the floors of a small map database written from SQL
// text. The builder makes its points through a recording factory that keeps a copy of every descriptor and
// hands it on to the engine's instance factory, so that both what was asked for and what was made can be
// checked.
#include "MapTestDatabase.h"

#include "support/ImageFiles.h"
#include "support/RequiredDevices.h"
#include "support/TempDir.h"
#include "support/TestEngine.h"

#include "application/QxApplicationImpl.h"
#include "application/QxEngineImpl.h"
#include "application/QxViewer.h"
#include "archive/QxInstanceFactory.h"
#include "archivemanager/QxArchiveManager.h"
#include "bounds/QxBoundingBox.h"
#include "camera/QxCamera2.h"
#include "labels/QxTextLabelManager.h"
#include "layers/QxLayerRegistry.h"
#include "map/QxBundleDatabase.h"
#include "map/QxMapDatabases.h"
#include "map/QxMapLayerBuilder.h"
#include "map/QxPlaceIconDescriptor.h"
#include "mapdata/QxSQLiteDatabase.h"
#include "maths/QxScreenTransform.h"
#include "objects/QxIGeometry.h"
#include "objects/QxIconMarkerDescriptor.h"
#include "objects/QxPoint.h"
#include "objects/QxPointDescriptor.h"
#include "objects/QxPointPrivate.h"
#include "objects/QxTextMarkerDescriptor.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxNode.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureBinding.h"
#include "transforms/QxTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using DescriptorRef = QxEngine::QxRefPtr<Qx3DModule::QxPointDescriptor>;
using GeometryRef = QxEngine::QxRefPtr<Qx3DModule::QxIGeometry>;

// What the builder asked for and what the engine made of it.
struct MadePoint
{
    DescriptorRef mDescriptor;
    GeometryRef mPoint;
};

const Qx3DModule::QxTextMarkerDescriptor* textOf(const Qx3DModule::QxPointDescriptor& descriptor)
{
    for (const auto& marker : descriptor.mMarkers)
        if (marker && marker->getType() == Qx3DModule::QxMarkerDescriptor::eText)
            return static_cast<const Qx3DModule::QxTextMarkerDescriptor*>(marker.get());
    return nullptr;
}

const Qx3DModule::QxIconMarkerDescriptor* iconOf(const Qx3DModule::QxPointDescriptor& descriptor)
{
    for (const auto& marker : descriptor.mMarkers)
        if (marker && marker->getType() == Qx3DModule::QxMarkerDescriptor::eIcon)
            return static_cast<const Qx3DModule::QxIconMarkerDescriptor*>(marker.get());
    return nullptr;
}

// The warnings of a log, but for the engine's note on points made without dataset limits (the fixtures'
// datasets have none).
std::vector<std::string> warningsOf(const std::string& log)
{
    std::vector<std::string> warnings;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t tag = line.find("[WARN] ");
        if (tag != std::string::npos && line.find("Point created outside the limits") == std::string::npos)
            warnings.push_back(line.substr(tag + 7));
    }
    return warnings;
}

std::string layerOf(const GeometryRef& point)
{
    QxEngine::QxRefPtr<QxEngine::QxLayer> layer = point ? point->getLayer() : nullptr;
    return layer ? layer->getName() : "(none)";
}

// A no-display application with a configuration and its first dataset loaded, and the map databases over a
// map database; the layer builder records the points it makes.
class LayerScene
{
public:
    // The sample venue's bundle and its own map database.
    LayerScene() { start(std::string(QX_SAMPLE_BUNDLE_DIR) + "/qx_config.xml"); }

    // A configuration of one dataset whose empty layers are named `layers`, its images folder holding a PNG
    // of each of `images`, over the map database written from `sql`.
    LayerScene(const std::vector<std::string>& layers, const std::vector<std::string>& images,
               const std::string& sql)
        : mDatabase(std::make_unique<MapTestDatabase>(sql))
    {
        start(writeConfiguration(layers, images));
    }

    // Points go before the engine that made them.
    ~LayerScene()
    {
        mMade.clear();
        mMapDatabases.reset();
        mApplication.reset();
    }

    QxMapLayerBuilder& builder() { return mMapDatabases->getLayerBuilder(); }
    QxMapDatabases& mapDatabases() { return *mMapDatabases; }
    QxEngine::QxViewer& viewer() { return *mApplication->getEngineContext()->getViewer(); }
    QxSQLiteDatabase* database() { return mDatabase ? &mDatabase->database() : mBundleDatabase; }

    // Prepares the builder's queries by the map's own "floors" and "ranges" versions.
    void prepare()
    {
        unsigned floors = 0, ranges = 0;
        mMapDatabases->getTableVersion("floors", floors);
        mMapDatabases->getTableVersion("ranges", ranges);
        builder().prepareStatements(*database(), floors, ranges);
    }

    // The names of the pois table, as the map data's loading reads them.
    void readNames()
    {
        std::unique_ptr<QxStatement> names(database()->prepare("SELECT poiID,name FROM pois"));
        while (names && names->step()) {
            std::string id, name;
            names->getText(0, id, "");
            names->getText(1, name, "");
            builder().getNames()[id] = name;
        }
    }

    // Loads the labels' default font of the system (REQUIRE_LABEL_FONT first) unless it is loaded: whether it is.
    bool hasFont()
    {
        QxTextLabelManager& labels = *viewer().getTextLabelManager();
        const std::string font = QX_TEST_FONT;
        if (!labels.isFontLoaded() && !font.empty())
            labels.loadFont(font, 0);
        return labels.isFontLoaded();
    }

    void build()
    {
        prepare();
        builder().buildMapLayers();
    }

    // The camera straight above (x, y), `height` metres up: the start view the layers are built for, where
    // names must be legible.
    void lookDownAt(float x, float y, float height)
    {
        QxCamera2& camera = *viewer().getCamera();
        camera.setOrientation(QxVec3f(0, 0, -1), QxVec3f(0, 1, 0), QxVec3f(1, 0, 0));
        camera.setPosition(QxVec3f(x, y, height));
    }

    // Builds and returns what the log said meanwhile.
    std::string buildLogged()
    {
        testing::internal::CaptureStdout();
        build();
        return testing::internal::GetCapturedStdout();
    }

    std::vector<MadePoint> mMade;

    // The points made for a place, in the order they were made.
    std::vector<MadePoint> madeFor(const std::string& placeID) const
    {
        std::vector<MadePoint> found;
        for (const MadePoint& made : mMade)
            if (made.mDescriptor->mID == placeID)
                found.push_back(made);
        return found;
    }

private:
    void start(const std::string& configuration)
    {
        mApplication.reset(static_cast<QxApplication::QxApplicationImpl*>(
            QxApplication::QxIApplication::createApplicationNOHEAD()));
        viewer().getArchiveManager()->getLayerRegistry()->registerLoader("QxEmptyLayer", new EmptyLayerLoader());
        EXPECT_EQ(viewer().setupFromConfiguration(configuration, 0, ""), 0);
        EXPECT_EQ(viewer().loadDataset(0), 0);
        if (!mDatabase) {
            QxBundleDatabase* bundle = mApplication->getBundleDatabase();
            mBundleDatabase = bundle ? bundle->getDatabase() : nullptr;
            EXPECT_NE(mBundleDatabase, nullptr) << configuration;
        }
        mMapDatabases = std::make_unique<QxMapDatabases>(mApplication.get());
        mMapDatabases->useDatabase(database());
        QxEngine::QxInstanceFactory* factory = mApplication->getEngineImpl()->getInstanceFactory();
        builder().setPointFactory([this, factory](const DescriptorRef& descriptor) {
            GeometryRef point(
                factory->instantiate(QxEngine::QxConstRefPtr<Qx3DModule::QxPointDescriptor>(descriptor)));
            mMade.push_back({Qx3DModule::QxPointDescriptor::create(descriptor), point});
            return point;
        });
    }

    std::string writeConfiguration(const std::vector<std::string>& layers, const std::vector<std::string>& images)
    {
        std::filesystem::create_directories(mDir.file("images"));
        for (const std::string& image : images)
            mDir.write("images/" + image + ".png", ImageFiles::smallPng());
        return mDir.write("qx_config.xml",
                          "<qxconfig><datasets>" + datasetsXml({{"venue", layers}}) + "</datasets></qxconfig>");
    }

    TempDir mDir;
    std::unique_ptr<MapTestDatabase> mDatabase;
    std::unique_ptr<QxApplication::QxApplicationImpl> mApplication;
    QxSQLiteDatabase* mBundleDatabase = nullptr;
    std::unique_ptr<QxMapDatabases> mMapDatabases;
};

} // namespace

TEST(MapLayerBuilder, TheSampleVenueGetsALabelPerLabelBoxAndAnIconPerImageInItsFloorsLayer)
{
    LayerScene scene;
    ASSERT_TRUE(scene.hasFont());
    scene.readNames();
    const std::string log = scene.buildLogged();
    EXPECT_TRUE(scene.builder().isMapLayersBuilt());
    EXPECT_TRUE(warningsOf(log).empty()) << log;

    std::unique_ptr<QxStatement> boxes(scene.database()->prepare(
        "SELECT mapLabelBBs.poiID, floors.name FROM mapLabelBBs JOIN pois ON pois.poiID = mapLabelBBs.poiID "
        "JOIN floors ON floors.ID = pois.floorID WHERE priority = 1 AND pois.name <> ''"));
    // A place without a name (the sample's toilets) has no text to show: its box gives no label, its image
    // (below) marks it.
    EXPECT_TRUE(scene.builder().getPlaceLabels("main-0.14").empty());
    ASSERT_TRUE(boxes);
    size_t count = 0;
    while (boxes->step()) {
        std::string place, floor;
        boxes->getText(0, place, "");
        boxes->getText(1, floor, "");
        SCOPED_TRACE(place);
        std::vector<GeometryRef> labels = scene.builder().getPlaceLabels(place);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(layerOf(labels[0]), floor);
        EXPECT_EQ(labels[0]->getID(), place);
        ++count;
    }
    EXPECT_GT(count, 10u);
    EXPECT_EQ(scene.builder().getLabelCount(), count);

    // Every image of the map, standing on its floor.
    std::unique_ptr<QxStatement> images(scene.database()->prepare(
        "SELECT mapImages.poiID, floors.name, width FROM mapImages JOIN pois ON pois.poiID = mapImages.poiID "
        "JOIN floors ON floors.ID = pois.floorID"));
    ASSERT_TRUE(images);
    count = 0;
    while (images->step()) {
        std::string place, floor;
        float width = 0.0f;
        images->getText(0, place, "");
        images->getText(1, floor, "");
        images->getFloat(2, width, 0.0f);
        SCOPED_TRACE(place);
        std::vector<GeometryRef> points = scene.builder().getPlaceImages(place);
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(layerOf(points[0]), floor);
        EXPECT_TRUE(points[0]->getNotifyPOISelectedOnClick());
        ++count;
    }
    EXPECT_GT(count, 10u);
    EXPECT_EQ(scene.builder().getImageCount(), count);

    // Three levels of detail per floor, shown up to 150, 300 and 600 m.
    const std::vector<QxEngine::QxVisibilityRamp>* ramps = scene.builder().getRamps(1);
    ASSERT_NE(ramps, nullptr);
    ASSERT_EQ(ramps->size(), 3u);
    EXPECT_FLOAT_EQ((*ramps)[1].mStartVisible, 0.0f);
    EXPECT_FLOAT_EQ((*ramps)[1].mStartInvisible, 300.0f);
    EXPECT_FLOAT_EQ((*ramps)[1].mFullyInvisible, 330.0f);

    // Built again: the same points, not twice as many.
    const size_t labelCount = scene.builder().getLabelCount(), imageCount = scene.builder().getImageCount();
    scene.build();
    EXPECT_EQ(scene.builder().getLabelCount(), labelCount);
    EXPECT_EQ(scene.builder().getImageCount(), imageCount);
    ASSERT_NE(scene.builder().getRamps(1), nullptr);
    EXPECT_EQ(scene.builder().getRamps(1)->size(), 3u);

    // Cleared: nothing stays in the layers.
    std::vector<GeometryRef> built;
    for (const MadePoint& made : scene.mMade)
        built.push_back(made.mPoint);
    scene.builder().clearMapLayers();
    EXPECT_FALSE(scene.builder().isMapLayersBuilt());
    EXPECT_EQ(scene.builder().getLabelCount() + scene.builder().getImageCount(), 0u);
    EXPECT_EQ(scene.builder().getRamps(1), nullptr);
    for (const GeometryRef& point : built)
        EXPECT_EQ(layerOf(point), "(none)") << point->getID();
}

namespace {

// A small map organised by floor: floors 1 ("F1", one range) and 7 ("F7", two ranges), places P1 on F1 and
// P7 and "mapIcon" on F7, the image "cafe", and the map-image and label-box tables in the layouts of the
// versions given, holding the rows given (SQL value lists, in the layout's column order).
std::string floorMap(unsigned imagesVersion, const std::vector<std::string>& images, unsigned labelsVersion,
                     const std::vector<std::string>& labels)
{
    std::string sql = "CREATE TABLE tableVersions(tableName TEXT, version INTEGER);"
                      "INSERT INTO tableVersions VALUES('floors', 1), ('pois', 2), ('ranges', 1), ('mapImages', " +
                      std::to_string(imagesVersion) + "), ('mapLabelBBs', " + std::to_string(labelsVersion) +
                      ");"
                      "CREATE TABLE datasets(ID INTEGER, name TEXT);"
                      "INSERT INTO datasets VALUES(1, 'venue');"
                      "CREATE TABLE floors(ID INTEGER, datasetID INTEGER, name TEXT, zmin REAL, zmax REAL);"
                      "INSERT INTO floors VALUES(1, 1, 'F1', 0, 4), (7, 1, 'F7', 4, 8);"
                      "CREATE TABLE pois(poiID TEXT, floorID INTEGER, type INTEGER, name TEXT, url TEXT);"
                      "INSERT INTO pois VALUES('P1', 1, 1, 'Bakery', ''), ('P7', 7, 1, 'Cafe', ''),"
                      " ('mapIcon', 7, 0, '', '');"
                      "CREATE TABLE ranges(ID INTEGER PRIMARY KEY, floorID INTEGER, lod INTEGER, rangeMin REAL,"
                      " rangeMax REAL);"
                      "INSERT INTO ranges(floorID, lod, rangeMin, rangeMax) VALUES(1, 0, 0, 100), (7, 0, 2, 10),"
                      " (7, 1, 10, 50);";
    // Untyped columns: the values keep the types they are written with.
    const char* const imageColumns[] = {
        "poiID, datasetID, lod, type, imageName, centerX, centerY, altitude, width, height",
        "poiID, datasetID, lod, type, imageName, centerX, centerY, altitude, width, height, angleInDegrees, name",
        "poiID, floorID, lod, type, imageName, centerX, centerY, altitude, width, height, angleInDegrees,"
        " datasetName"};
    const char* const labelColumns[] = {
        "poiID, datasetID, lod, type, leftX, topY, altitude, width, height, priority",
        "poiID, datasetID, lod, type, leftX, topY, altitude, width, height, priority, fontColor",
        "poiID, datasetID, lod, type, centerX, centerY, altitude, width, height, priority, fontColor,"
        " angleInDegrees, name",
        "poiID, floorID, lod, type, centerX, centerY, altitude, width, height, priority, fontColor,"
        " angleInDegrees"};
    const unsigned imageLayout = std::min(imagesVersion, 2u);
    const unsigned labelLayout = labelsVersion <= 1 ? 0 : std::min(labelsVersion, 4u) - 1;
    sql += std::string("CREATE TABLE mapImages(ID INTEGER PRIMARY KEY, ") + imageColumns[imageLayout] + ");";
    for (const std::string& row : images)
        sql += std::string("INSERT INTO mapImages(") + imageColumns[imageLayout] + ") VALUES(" + row + ");";
    sql += std::string("CREATE TABLE mapLabelBBs(ID INTEGER PRIMARY KEY, ") + labelColumns[labelLayout] + ");";
    for (const std::string& row : labels)
        sql += std::string("INSERT INTO mapLabelBBs(") + labelColumns[labelLayout] + ") VALUES(" + row + ");";
    return sql;
}

} // namespace

TEST(MapLayerBuilder, RampsComeFromTheRangesOfEachFloorOrDataset)
{
    struct Case
    {
        const char* mName;
        std::string mSql;
        unsigned mID;
        std::vector<std::vector<float>> mRamps;
    };
    const std::string ranges = "CREATE TABLE ranges(floorID INTEGER, datasetID INTEGER, lod INTEGER,"
                               " rangeMin REAL, rangeMax REAL);"
                               "INSERT INTO ranges VALUES(7, 3, 1, 10, 50), (7, 3, 0, 2, 10), (8, 4, 0, 5, 6);"
                               "CREATE TABLE pois(poiID TEXT, floorID INTEGER, name TEXT);";
    const Case cases[] = {
        {"by floor",
         "CREATE TABLE tableVersions(tableName TEXT, version INTEGER);"
         "INSERT INTO tableVersions VALUES('floors', 1), ('ranges', 1);"
         "CREATE TABLE floors(ID INTEGER, datasetID INTEGER, name TEXT);"
         "INSERT INTO floors VALUES(7, 3, 'F7'), (8, 4, 'F8');" +
             ranges,
         7,
         {{1.8f, 2.0f, 10.0f, 11.0f}, {9.0f, 10.0f, 50.0f, 55.0f}}},
        {"by dataset",
         "CREATE TABLE floors(ID INTEGER, datasetID INTEGER, name TEXT);"
         "INSERT INTO floors VALUES(7, 3, 'F7'), (8, 4, 'F8');" +
             ranges,
         3,
         {{1.8f, 2.0f, 10.0f, 11.0f}, {9.0f, 10.0f, 50.0f, 55.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        LayerScene scene({"F7", "F8"}, {}, c.mSql);
        scene.build();
        const std::vector<QxEngine::QxVisibilityRamp>* ramps = scene.builder().getRamps(c.mID);
        ASSERT_NE(ramps, nullptr);
        ASSERT_EQ(ramps->size(), c.mRamps.size());
        for (size_t lod = 0; lod < ramps->size(); ++lod) {
            const QxEngine::QxVisibilityRamp& ramp = (*ramps)[lod];
            EXPECT_EQ(std::vector<float>(
                          {ramp.mStartVisible, ramp.mFullyVisible, ramp.mStartInvisible, ramp.mFullyInvisible}),
                      c.mRamps[lod])
                << "lod " << lod;
        }
    }
}

TEST(MapLayerBuilder, MapImagesStandByTypeAndVersionOnTheirFloorOrAreSkippedWithAWarning)
{
    using Constraints = std::vector<int>;
    struct Case
    {
        const char* mName;
        unsigned mVersion;
        // The row in the layout of the version: place, floor, lod, type, image, x 5, y 6, altitude, width,
        // height (, angle, name or dataset name).
        std::string mRow;
        bool mDebugLabels;
        // Empty: no point.
        std::string mLayer;
        float mZ;
        float mHeading;
        Constraints mConstraints;
        QxEngine::QxAnchorMode mAnchor;
        float mFullyInvisible;
        bool mNotify;
        std::vector<std::string> mWarnings;
    };
    const std::string lod2 = "An image references the inexistent LOD 2 in floor 7";
    const std::string duplicate = "This is generally caused by duplicate ID in different floors/layers";
    const std::string outside = "An image name leaves the images folder";
    const Case cases[] = {
        {"facing stands up",
         3,
         "'P7', 7, 0, 'facing', 'cafe', 5, 6, 1, 4, 4, 30, 'venue'",
         false,
         "F7",
         3.1f,
         0.0f,
         {2, 2, 2},
         QxEngine::eCenter,
         11.0f,
         true,
         {}},
        {"gate keeps its angle",
         3,
         "'P7', 7, 1, 'gate', 'cafe', 5, 6, 1, 4, 4, 30, 'venue'",
         false,
         "F7",
         1.1f,
         30.0f,
         {0, 0, 0},
         QxEngine::eCenter,
         55.0f,
         true,
         {}},
        {"gate below version 3",
         2,
         "'P7', 7, 0, 'gate', 'cafe', 5, 6, 1, 4, 4, 30, 'venue'",
         false,
         "F7",
         1.1f,
         -30.0f,
         {0, 0, 0},
         QxEngine::eCenter,
         11.0f,
         true,
         {}},
        {"fixed of layout 1",
         1,
         "'P7', 7, 0, 'fixed', 'cafe', 5, 6, 1, 4, 4, 30, 'F7'",
         false,
         "F7",
         1.1f,
         -30.0f,
         {0, 0, 0},
         QxEngine::eCenter,
         11.0f,
         true,
         {}},
        {"layout 0 in its floor's layer",
         0,
         "'P7', 7, 0, 'flat', 'cafe', 5, 6, 1, 4, 4",
         false,
         "F7",
         1.1f,
         0.0f,
         {2, 0, 0},
         QxEngine::eCenter,
         11.0f,
         true,
         {}},
        {"map icon",
         3,
         "'mapIcon', 7, 0, 'facing', 'cafe', 5, 6, 1, 4, 4, 0, 'venue'",
         false,
         "F7",
         3.1f,
         0.0f,
         {2, 2, 2},
         QxEngine::eCenter,
         11.0f,
         false,
         {}},
        {"debug labels",
         3,
         "'P7', 7, 0, 'facing', 'cafe', 5, 6, 1, 4, 4, 0, 'venue'",
         true,
         "F7",
         3.1f,
         0.0f,
         {2, 2, 2},
         QxEngine::eLeft,
         11.0f,
         true,
         {}},
        {"lod beyond the floor's",
         3,
         "'P7', 7, 2, 'facing', 'cafe', 5, 6, 1, 4, 4, 0, 'venue'",
         false,
         "",
         0,
         0,
         {},
         QxEngine::eCenter,
         0,
         true,
         {lod2, duplicate}},
        {"floor without ranges",
         3,
         "'P7', 9, 0, 'facing', 'cafe', 5, 6, 1, 4, 4, 0, 'venue'",
         false,
         "",
         0,
         0,
         {},
         QxEngine::eCenter,
         0,
         true,
         {"An image references the inexistent floor ID 9"}},
        {"no such image",
         3,
         "'P7', 7, 0, 'facing', 'missing', 5, 6, 1, 4, 4, 0, 'venue'",
         false,
         "",
         0,
         0,
         {},
         QxEngine::eCenter,
         0,
         true,
         {}},
        {"climbing out",
         3,
         "'P7', 7, 0, 'facing', '../outside', 5, 6, 1, 4, 4, 0, 'venue'",
         false,
         "",
         0,
         0,
         {},
         QxEngine::eCenter,
         0,
         true,
         {outside}},
        {"climbing out of a folder",
         3,
         "'P7', 7, 0, 'facing', 'sub/../../outside', 5, 6, 1, 4, 4, 0, 'venue'",
         false,
         "",
         0,
         0,
         {},
         QxEngine::eCenter,
         0,
         true,
         {outside}},
        {"backslashes",
         3,
         "'P7', 7, 0, 'facing', '..\\outside', 5, 6, 1, 4, 4, 0, 'venue'",
         false,
         "",
         0,
         0,
         {},
         QxEngine::eCenter,
         0,
         true,
         {outside}},
        {"absolute",
         3,
         "'P7', 7, 0, 'facing', '/tmp/outside', 5, 6, 1, 4, 4, 0, 'venue'",
         false,
         "",
         0,
         0,
         {},
         QxEngine::eCenter,
         0,
         true,
         {outside}},
        {"url",
         3,
         "'P7', 7, 0, 'facing', 'file:///outside', 5, 6, 1, 4, 4, 0, 'venue'",
         false,
         "",
         0,
         0,
         {},
         QxEngine::eCenter,
         0,
         true,
         {outside}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        LayerScene scene({"F1", "F7"}, {"cafe", "../outside", "sub/cafe"}, floorMap(c.mVersion, {c.mRow}, 5, {}));
        scene.builder().getFlags().mDebugLabels = c.mDebugLabels;
        const std::string log = scene.buildLogged();
        EXPECT_FALSE(scene.builder().getFlags().mDebugLabels);
        const std::vector<std::string> warnings = warningsOf(log);
        EXPECT_EQ(warnings.size(), c.mWarnings.size()) << log;
        for (size_t i = 0; i < std::min(warnings.size(), c.mWarnings.size()); ++i)
            EXPECT_EQ(warnings[i].substr(0, c.mWarnings[i].size()), c.mWarnings[i]);
        if (c.mLayer.empty()) {
            EXPECT_TRUE(scene.mMade.empty());
            EXPECT_EQ(scene.builder().getImageCount(), 0u);
            continue;
        }
        EXPECT_EQ(scene.mMade.size(), 1u);
        if (scene.mMade.size() != 1u)
            continue;
        const Qx3DModule::QxPointDescriptor& d = *scene.mMade[0].mDescriptor;
        EXPECT_EQ(layerOf(scene.mMade[0].mPoint), c.mLayer);
        EXPECT_EQ(scene.builder().getImageCount(), 1u);
        EXPECT_FLOAT_EQ(float(d.mPosition.mXOrLongitude), 5.0f);
        EXPECT_FLOAT_EQ(float(d.mPosition.mYOrLatitude), 6.0f);
        EXPECT_FLOAT_EQ(float(d.mPosition.mZOrAltitude), c.mZ);
        EXPECT_FLOAT_EQ(d.mOrientation.mFirst, c.mHeading);
        EXPECT_EQ(Constraints({d.mOrientationConstraints.mHeading, d.mOrientationConstraints.mPitch,
                               d.mOrientationConstraints.mRoll}),
                  c.mConstraints);
        EXPECT_EQ(d.mAnchorMode, c.mAnchor);
        EXPECT_FLOAT_EQ(float(d.mFullyInvisible), c.mFullyInvisible);
        EXPECT_EQ(d.mNotifyPOISelectedOnClick, c.mNotify);
        EXPECT_FALSE(d.mForceFrontFace);
        const Qx3DModule::QxIconMarkerDescriptor* icon = iconOf(d);
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(icon->mIcon);
        EXPECT_FLOAT_EQ(icon->mScale, 4.0f);
        const Qx3DModule::QxTextMarkerDescriptor* text = textOf(d);
        EXPECT_EQ(text ? text->mText : "(none)", c.mDebugLabels ? d.mID : "(none)");
    }
}

TEST(MapLayerBuilder, LabelsTakeTheirLayerShapeHeadingAndColourFromTheirBoxLayout)
{
    struct Case
    {
        const char* mName;
        unsigned mVersion;
        // The box of P1 in the layout of the version: place, dataset or floor, lod, type, corner or centre,
        // altitude, width 2, height 5, priority (, colour, angle, name).
        // A tall box of the corner layouts stands square to a view looking north: its name reads upwards,
        // turned a quarter counter-clockwise (a heading of -90).
        std::string mRow;
        float mRectWidth;
        float mRectHeight;
        float mHeading;
        std::vector<float> mColour;
    };
    REQUIRE_LABEL_FONT(QX_TEST_FONT);
    const std::vector<float> black = {0, 0, 0, 1};
    const std::vector<float> red = {1, 0, 0, 1};
    const Case cases[] = {
        {"layout 0", 0, "'P1', 1, 0, 'name', 10, 20, 1, 2, 5, 1", 5, 2, -90, black},
        {"layout 0 at version 1", 1, "'P1', 1, 0, 'name', 10, 20, 1, 2, 5, 1", 5, 2, -90, black},
        {"layout 2", 2, "'P1', 1, 0, 'name', 10, 20, 1, 2, 5, 1, 4278190335", 5, 2, -90, red},
        {"layout 3", 3, "'P1', 1, 0, 'name', 11, 17.5, 1, 2, 5, 1, 4278190335, 30, 'F1'", 2, 5, -30, red},
        {"layout 3 without name", 3, "'P1', 1, 0, 'name', 11, 17.5, 1, 2, 5, 1, 4278190335, 30, ''", 2, 5, -30,
         red},
        {"layout 4", 4, "'P1', 1, 0, 'name', 11, 17.5, 1, 2, 5, 1, 4278190335, 30", 2, 5, -30, red},
        {"layout 4 at version 5", 5, "'P1', 1, 0, 'name', 11, 17.5, 1, 2, 5, 1, 4278190335, 30", 2, 5, 30, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // A second box of the place, of priority 2, gives no label.
        std::string other = c.mRow;
        other.replace(other.find("1, 0, 'name'"), 12, "1, 1, 'name'");
        other.replace(other.find(", 2, 5, 1") + 8, 1, "2");
        LayerScene scene({"F1", "F7"}, {}, floorMap(3, {}, c.mVersion, {c.mRow, other}));
        ASSERT_TRUE(scene.hasFont());
        scene.readNames();
        scene.builder().getFlags().mDebugLabelBBoxes = true;
        // Near enough for the name to read in its small box.
        scene.lookDownAt(11, 17.5f, 6);
        const std::string log = scene.buildLogged();
        EXPECT_TRUE(warningsOf(log).empty()) << log;

        EXPECT_EQ(scene.builder().getDebugBoxCount(), 1u);
        EXPECT_EQ(scene.mMade.size(), 1u);
        if (scene.mMade.size() != 1u)
            continue;
        EXPECT_EQ(layerOf(scene.mMade[0].mPoint), "F1");
        const Qx3DModule::QxPointDescriptor& d = *scene.mMade[0].mDescriptor;
        EXPECT_EQ(d.mID, "P1");
        EXPECT_FLOAT_EQ(float(d.mPosition.mXOrLongitude), 11.0f);
        EXPECT_FLOAT_EQ(float(d.mPosition.mYOrLatitude), 17.5f);
        EXPECT_FLOAT_EQ(float(d.mPosition.mZOrAltitude), 1.1f);
        EXPECT_EQ(d.mAltitudeMode, QxEngine::eAbsolute);
        EXPECT_EQ(d.mAnchorMode, QxEngine::eCenter);
        EXPECT_FLOAT_EQ(d.mBoundingRectWidth, c.mRectWidth);
        EXPECT_FLOAT_EQ(d.mBoundingRectHeight, c.mRectHeight);
        EXPECT_FLOAT_EQ(d.mOrientation.mFirst, c.mHeading);
        EXPECT_EQ(std::vector<double>({d.mStartVisible, d.mFullyVisible, d.mStartInvisible, d.mFullyInvisible}),
                  std::vector<double>({0, 0, 100, 110}));
        EXPECT_TRUE(d.mDrawOnTop);
        EXPECT_EQ(d.mZIndex, 0);
        EXPECT_FALSE(d.mNotifyPOISelectedOnClick);
        ASSERT_EQ(d.mMarkers.size(), 1u);
        const Qx3DModule::QxTextMarkerDescriptor* text = textOf(d);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->mText, "Bakery");
        EXPECT_EQ(
            std::vector<float>({text->mColor.mRed, text->mColor.mGreen, text->mColor.mBlue, text->mColor.mAlpha}),
            c.mColour);
    }
}

TEST(MapLayerBuilder, LabelOrientationSizeAndMarkersFollowTheFlagsAndThePlacesIcon)
{
    using Constraints = std::vector<int>;
    struct Case
    {
        const char* mName;
        int mOrientation;
        int mSizePolicy;
        bool mOutline;
        // 0: no icon.
        double mIconScale;
        std::string mPlaceName;
        // Empty: no label.
        std::string mMarkers;
        Constraints mConstraints;
        bool mFaceUp;
        float mHeading;
        QxEngine::QxSizePolicy mPolicy;
    };
    const Case cases[] = {
        {"face up", 0, 1, false, 0, "Bakery", "text", {1, 0, 2}, true, 30, QxEngine::eFitRectangle},
        {"2D camera facing", 1, 2, true, 0, "Bakery", "text", {2, 0, 2}, false, 30, QxEngine::eRectangleMultiline},
        {"camera facing",
         2,
         3,
         false,
         0,
         "Bakery",
         "text",
         {2, 2, 2},
         false,
         30,
         QxEngine::eFixedRectangleMultiline},
        {"icon and name", 0, 1, false, 3, "Bakery", "icon text", {2, 2, 2}, false, 0, QxEngine::eConstantScale},
        {"icon without name", 1, 2, false, 3, "", "icon", {2, 2, 2}, false, 0, QxEngine::eConstantScale},
        {"neither", 0, 1, false, 0, "", "", {}, false, 0, QxEngine::eConstantScale},
    };
    LayerScene scene({"F1", "F7"}, {},
                     floorMap(3, {}, 5, {"'P1', 1, 0, 'name', 11, 17.5, 1, 2, 5, 1, 4278190335, 30"}));
    REQUIRE_LABEL_FONT(QX_TEST_FONT);
    ASSERT_TRUE(scene.hasFont());
    // Near enough for the name to read in its small box.
    scene.lookDownAt(11, 17.5f, 6);
    QxEngine::QxRefPtr<QxEngine::QxITexture> image(
        new QxEngine::QxTextureBinding(new QxTexture2D(QxGraphicsTexture::eRGBA8888, 2, 2, 1)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        scene.builder().clearMapLayers();
        scene.mMade.clear();
        QxMapModule::QxPlaceIconDescriptor icon;
        icon.mScale = c.mIconScale;
        icon.mImage = c.mIconScale > 0 ? image : nullptr;
        scene.builder().setPlaceIcon("P1", icon);
        scene.builder().getNames()["P1"] = c.mPlaceName;
        QxMapLayerBuilder::Flags& flags = scene.builder().getFlags();
        flags.mLabelOrientation = c.mOrientation;
        flags.mLabelSizePolicy = c.mSizePolicy;
        flags.mOutlineFont = c.mOutline;
        scene.build();
        if (c.mMarkers.empty()) {
            EXPECT_TRUE(scene.mMade.empty());
            EXPECT_EQ(scene.builder().getLabelCount(), 0u);
            continue;
        }
        ASSERT_EQ(scene.mMade.size(), 1u);
        EXPECT_EQ(layerOf(scene.mMade[0].mPoint), "F1");
        const Qx3DModule::QxPointDescriptor& d = *scene.mMade[0].mDescriptor;
        std::string markers;
        for (const auto& marker : d.mMarkers)
            markers += std::string(markers.empty() ? "" : " ") +
                       (marker->getType() == Qx3DModule::QxMarkerDescriptor::eIcon ? "icon" : "text");
        EXPECT_EQ(markers, c.mMarkers);
        EXPECT_EQ(Constraints({d.mOrientationConstraints.mHeading, d.mOrientationConstraints.mPitch,
                               d.mOrientationConstraints.mRoll}),
                  c.mConstraints);
        EXPECT_EQ(d.mForceFrontFace, c.mFaceUp);
        EXPECT_FLOAT_EQ(d.mOrientation.mFirst, c.mHeading);
        EXPECT_EQ(d.mSizePolicy, c.mPolicy);
        const float size = c.mIconScale > 0 ? float(c.mIconScale) : 1.0f;
        if (const Qx3DModule::QxIconMarkerDescriptor* marker = iconOf(d)) {
            EXPECT_EQ(marker->mIcon.get(), image.get());
            EXPECT_FLOAT_EQ(marker->mScale, size);
        }
        if (const Qx3DModule::QxTextMarkerDescriptor* text = textOf(d)) {
            EXPECT_EQ(text->mText, c.mPlaceName);
            EXPECT_DOUBLE_EQ(text->mScale, size);
            EXPECT_EQ(text->mTextAttributes, c.mOutline ? Qx3DModule::QxTextMarkerDescriptor::eOutline : 0u);
        }
    }
}

TEST(MapLayerBuilder, ANewNameOrIconRebuildsThatPlacesLabelsOnly)
{
    REQUIRE_LABEL_FONT(QX_TEST_FONT);
    LayerScene scene;
    ASSERT_TRUE(scene.hasFont());
    scene.readNames();
    scene.build();
    const std::string renamed = "main-0.1", other = "main-0.2";
    ASSERT_EQ(scene.builder().getPlaceLabels(renamed).size(), 1u);
    ASSERT_EQ(scene.builder().getPlaceLabels(other).size(), 1u);
    const GeometryRef before = scene.builder().getPlaceLabels(renamed)[0];
    const GeometryRef untouched = scene.builder().getPlaceLabels(other)[0];
    const size_t labels = scene.builder().getLabelCount();

    struct Step
    {
        const char* mName;
        std::function<void(QxMapLayerBuilder&)> mChange;
        // The markers of the place's labels made by the step; empty: none.
        std::string mMade;
    };
    QxEngine::QxRefPtr<QxEngine::QxITexture> image(
        new QxEngine::QxTextureBinding(new QxTexture2D(QxGraphicsTexture::eRGBA8888, 2, 2, 1)));
    QxMapModule::QxPlaceIconDescriptor icon;
    icon.mImage = image;
    icon.mScale = 2.0;
    const Step steps[] = {
        {"renamed", [&](QxMapLayerBuilder& b) { b.setPlaceName(renamed, "Renamed"); }, "text Renamed"},
        {"name removed", [&](QxMapLayerBuilder& b) { b.setPlaceName(renamed, ""); }, ""},
        {"icon without name", [&](QxMapLayerBuilder& b) { b.setPlaceIcon(renamed, icon); }, "icon"},
        {"icon and name", [&](QxMapLayerBuilder& b) { b.setPlaceName(renamed, "Back"); }, "icon text Back"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.mName);
        scene.mMade.clear();
        step.mChange(scene.builder());
        std::string made;
        for (const MadePoint& point : scene.mMade) {
            EXPECT_EQ(point.mDescriptor->mID, renamed);
            for (const auto& marker : point.mDescriptor->mMarkers)
                made += std::string(made.empty() ? "" : " ") +
                        (marker->getType() == Qx3DModule::QxMarkerDescriptor::eIcon
                             ? "icon"
                             : "text " + static_cast<const Qx3DModule::QxTextMarkerDescriptor&>(*marker).mText);
        }
        EXPECT_EQ(made, step.mMade);
        EXPECT_EQ(scene.builder().getPlaceLabels(renamed).size(), step.mMade.empty() ? 0u : 1u);
        EXPECT_EQ(scene.builder().getLabelCount(), labels - (step.mMade.empty() ? 1 : 0));
        // The old label has left its layer; the other place's label is the one built first.
        EXPECT_EQ(layerOf(before), "(none)");
        ASSERT_EQ(scene.builder().getPlaceLabels(other).size(), 1u);
        EXPECT_EQ(scene.builder().getPlaceLabels(other)[0].get(), untouched.get());
        EXPECT_EQ(layerOf(untouched), "main-0");
    }
    std::string name;
    EXPECT_TRUE(scene.builder().getPlaceName(renamed, name));
    EXPECT_EQ(name, "Back");
    EXPECT_FALSE(scene.builder().getPlaceName("nowhere", name));
}

namespace {

// The em of a name fitted into a `width` x `height` box at (x, y, z), in pixels of the viewer's window seen
// from its camera, the box lying face up along the x axis.
float emPixels(QxEngine::QxViewer& viewer, const std::string& text, float width, float height, const QxVec3f& at)
{
    QxTextLabelManager& fonts = *viewer.getTextLabelManager();
    const QxBoundingBox line = fonts.measureText(text, false);
    const QxVec3f extent = line.getExtent();
    const float lineMetres = std::min(height, width * extent[1] / extent[0]);
    const float emShare = (20.0f * float(fonts.getResolution()) / 72.0f) / (40.0f * extent[1]);
    const QxCamera2& camera = *viewer.getCamera();
    QxVec3f ray = at - camera.getPosition();
    const float distance = ray.length();
    ray /= distance;
    const float across = std::sqrt(1.0f - ray[1] * ray[1]);
    const float pixel =
        distance * 2.0f * std::tan(0.5f * viewer.getVerticalFov()) / float(viewer.getScreen().mHeight);
    return lineMetres * emShare * across / pixel;
}

} // namespace

// A name fitted into its box that would be smaller than legible at the start view (the camera as the layers
// are built) is cut with an ellipsis to what still reads, Latin or Cyrillic, or, with an icon or in a box too
// thin for legible letters, is shown only once the camera comes near enough; a name that reads stays whole.
TEST(MapLayerBuilder, NamesTooSmallToReadAtTheStartViewAreCutOrGiveWayToTheIcon)
{
    const std::string latin = "International Conference and Exhibition Centre Registration Desk";
    const std::string cyrillic = "\xD0\x9A\xD0\xBE\xD0\xBD\xD1\x84\xD0\xB5\xD1\x80\xD0\xB5\xD0\xBD\xD1\x86-"
                                 "\xD0\xB7\xD0\xB0\xD0\xBB \xD0\x94\xD0\xBC\xD0\xB8\xD1\x82\xD1\x80\xD0\xB8"
                                 "\xD1\x8F \xD0\x9C\xD0\xB5\xD0\xBD\xD0\xB4\xD0\xB5\xD0\xBB\xD0\xB5\xD0\xB5"
                                 "\xD0\xB2\xD0\xB0";
    const std::string ellipsis = "\xE2\x80\xA6";
    struct Case
    {
        const char* mName;
        std::string mText;
        // Box width and height, metres; the camera's distance from the box.
        float mWidth;
        float mHeight;
        float mDistance;
        // Whether P7 has a map image.
        bool mIcon;
        // "whole", "cut", "near" (shown only closer than the start view) or "none".
        std::string mOutcome;
    };
    const Case cases[] = {
        {"a short name reads", "Bakery", 10, 2, 20, false, "whole"},
        {"a long name is cut", latin, 10, 2, 20, false, "cut"},
        {"a long Cyrillic name is cut", cyrillic, 10, 2, 20, false, "cut"},
        {"a long name reads from close by", latin, 10, 2, 3, false, "whole"},
        {"a long name gives way to the icon", latin, 10, 2, 20, true, "near"},
        {"a thin box waits for the camera", latin, 10, 0.3f, 20, false, "near"},
        {"a box too thin to read within its range", latin, 10, 0.02f, 20, false, "none"},
    };
    REQUIRE_LABEL_FONT(QX_TEST_FONT);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        const std::string box = "'P7', 7, 0, 'name', 0, 0, 1, " + std::to_string(c.mWidth) + ", " +
                                std::to_string(c.mHeight) + ", 1, 255, 0";
        const std::vector<std::string> images = {"'P7', 7, 0, 'facing', 'cafe', 0, 3, 1, 2, 2, 0, 'venue'"};
        LayerScene scene({"F1", "F7"}, {"cafe"},
                         floorMap(3, c.mIcon ? images : std::vector<std::string>(), 5, {box}));
        ASSERT_TRUE(scene.hasFont());
        scene.builder().getNames()["P7"] = c.mText;
        QxEngine::QxViewer& viewer = scene.viewer();
        viewer.updateProjection(400, 400);
        // From the south, 45 degrees down, at the distance given.
        const float step = c.mDistance / std::sqrt(2.0f);
        QxCamera2& camera = *viewer.getCamera();
        camera.setOrientation(QxVec3f(0, std::sqrt(0.5f), -std::sqrt(0.5f)),
                              QxVec3f(0, std::sqrt(0.5f), std::sqrt(0.5f)), QxVec3f(1, 0, 0));
        camera.setPosition(QxVec3f(0, -step, 1.1f + step));
        scene.build();

        std::vector<std::string> texts;
        std::vector<DescriptorRef> labels;
        for (const MadePoint& made : scene.madeFor("P7"))
            if (const Qx3DModule::QxTextMarkerDescriptor* text = textOf(*made.mDescriptor)) {
                texts.push_back(text->mText);
                labels.push_back(made.mDescriptor);
            }
        if (c.mOutcome == "none") {
            EXPECT_TRUE(texts.empty()) << "the floor's ramp shows nothing as near as the name would read";
            continue;
        }
        ASSERT_EQ(texts.size(), 1u);
        if (c.mOutcome == "near") {
            // Whole, shown only from where it reads: at the start view the icon, if any, stands alone.
            EXPECT_EQ(texts[0], c.mText);
            EXPECT_EQ(scene.builder().getPlaceImages("P7").size(), c.mIcon ? 1u : 0u);
            const Qx3DModule::QxPointDescriptor& d = *labels[0];
            EXPECT_LT(d.mFullyInvisible, c.mDistance);
            EXPECT_GT(d.mStartInvisible, d.mFullyVisible);
            EXPECT_LE(d.mStartInvisible, d.mFullyInvisible);
            const float reach = float(d.mFullyInvisible);
            // Where it appears, its letters are as tall as the start view's would be that much nearer.
            EXPECT_NEAR(emPixels(viewer, c.mText, c.mWidth, c.mHeight, QxVec3f(0, 0, 1.1f)) * c.mDistance / reach,
                        float(QxMapLayerBuilder::mscLegiblePixels), 0.5f);
            continue;
        }
        if (c.mOutcome == "whole") {
            EXPECT_EQ(texts[0], c.mText);
            continue;
        }
        const std::string& cut = texts[0];
        ASSERT_GT(cut.size(), ellipsis.size());
        EXPECT_EQ(cut.substr(cut.size() - ellipsis.size()), ellipsis);
        const std::string kept = cut.substr(0, cut.size() - ellipsis.size());
        EXPECT_EQ(c.mText.compare(0, kept.size(), kept), 0) << "a beginning of the name, whole letters: " << cut;
        EXPECT_NE(static_cast<unsigned char>(c.mText[kept.size()]) & 0xC0, 0x80u) << "cut between letters";
        const QxVec3f at(0, 0, 1.1f);
        EXPECT_GE(emPixels(viewer, cut, c.mWidth, c.mHeight, at), float(QxMapLayerBuilder::mscLegiblePixels));
        EXPECT_LT(emPixels(viewer, c.mText, c.mWidth, c.mHeight, at), float(QxMapLayerBuilder::mscLegiblePixels));
    }
}

// A box's angle turns a name without an icon by half a turn at most: in the start view the layers are built
// for, the name's baseline as drawn (its text's node, turned by the point's transformers for that camera)
// runs left to right or upwards, in (-90, 90] degrees from the screen's horizontal, whatever the view's
// heading and the angle a bundle gives, and lies along the box.
TEST(MapLayerBuilder, InTheStartViewNamesReadLeftToRightOrUpwardsWhateverTheHeadingAndTheBoxsAngle)
{
    REQUIRE_LABEL_FONT(QX_TEST_FONT);
    const float viewHeadings[] = {0, 30, -60, 88, -88, 90, 135};
    const float boxAngles[] = {0, 30, 90, -90, 120, 180, -150, 270, -95, 2, 60, -30};
    for (const float view : viewHeadings)
        for (const float angle : boxAngles) {
            SCOPED_TRACE(testing::Message() << "view heading " << view << ", box angle " << angle);
            LayerScene scene(
                {"F1", "F7"}, {},
                floorMap(3, {}, 5, {"'P1', 1, 0, 'name', 11, 17.5, 1, 2, 5, 1, 255, " + std::to_string(angle)}));
            ASSERT_TRUE(scene.hasFont());
            scene.readNames();
            // Looking down at 45 degrees at the name from 8 m, heading `view` (clockwise from north).
            const float h = view * float(M_PI) / 180.0f, c = std::cos(0.25f * float(M_PI));
            const QxVec3f direction(std::sin(h) * c, std::cos(h) * c, -c), right(std::cos(h), -std::sin(h), 0.0f);
            QxCamera2& camera = *scene.viewer().getCamera();
            camera.setOrientation(direction, right.cross(direction), right);
            camera.setPosition(QxVec3f(11, 17.5f, 1.1f) - direction * 8.0f);
            scene.build();
            ASSERT_EQ(scene.mMade.size(), 1u);
            scene.viewer().update();
            auto* point = static_cast<Qx3DModule::QxPoint*>(scene.mMade[0].mPoint.get());
            const QxSpatial* text = point->getPointPrivate()->getLayoutNode()->getChild(0);
            ASSERT_NE(text, nullptr);
            // The baseline's two ends in the camera's frame, then on the screen (x right, y up).
            const QxMatrix4f& world = text->getWorldTransform().getMatrix();
            const QxVec3f origin = QxTransform::transformPoint(world, QxVec3f(0, 0, 0));
            const QxVec3f along = QxTransform::transformVector(world, QxVec3f(1, 0, 0));
            const QxMatrix4f& eye = camera.getViewMatrix();
            const auto screen = [&eye](const QxVec3f& p) {
                const QxVec3f e = QxTransform::transformPoint(eye, p);
                return std::pair<float, float>(e[0] / -e[2], e[1] / -e[2]);
            };
            const auto [x0, y0] = screen(origin);
            const auto [x1, y1] = screen(origin + along * (0.1f / along.length()));
            const float drawn = std::atan2(y1 - y0, x1 - x0) * 180.0f / float(M_PI);
            EXPECT_GT(drawn, -90.0f + 0.01f);
            EXPECT_LE(drawn, 90.0f + 0.01f);
            // Along the box, which its angle turns clockwise (as the debug boxes show it), a half turn either
            // way: the baseline on the ground, counter-clockwise from east.
            const float ground = std::atan2(along[1], along[0]) * 180.0f / float(M_PI);
            EXPECT_NEAR(std::fabs(std::remainder(ground + angle, 180.0f)), 0.0f, 0.01f) << ground;
        }
}
