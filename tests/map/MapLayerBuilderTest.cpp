// The map layer builder on a no-display application whose viewer has a dataset loaded: the sample venue's
// bundle, or a configuration of empty layers named after the floors of a small map database written from SQL
// text. The builder makes its points through a recording factory that keeps a copy of every descriptor and
// hands it on to the engine's instance factory, so that both what was asked for and what was made can be
// checked.
#include "MapTestDatabase.h"

#include "support/ImageFiles.h"
#include "support/TempDir.h"
#include "support/TestEngine.h"

#include "Renderer/QxTextLabelManager.h"
#include "Renderer/QxTexture2D.h"
#include "Renderer/QxTextureBinding.h"
#include "application/QxApplicationImpl.h"
#include "application/QxEngineImpl.h"
#include "application/QxViewer.h"
#include "archive/QxArchiveManager.h"
#include "archive/QxInstanceFactory.h"
#include "map/QxBundleDatabase.h"
#include "map/QxMapDatabases.h"
#include "map/QxMapLayerBuilder.h"
#include "map/QxPlaceIconDescriptor.h"
#include "map/QxSQLiteDatabase.h"
#include "objects/QxIGeometry.h"
#include "objects/QxIconMarkerDescriptor.h"
#include "objects/QxPoint.h"
#include "objects/QxPointDescriptor.h"
#include "objects/QxTextMarkerDescriptor.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxLayerRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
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
    LayerScene() : LayerScene(std::string(QX_SAMPLE_BUNDLE_DIR) + "/qx_config.xml", nullptr) {}

    // A configuration of one dataset whose empty layers are named `layers`, its images folder holding a PNG
    // of each of `images`, over the map database written from `sql`.
    LayerScene(const std::vector<std::string>& layers, const std::vector<std::string>& images,
               const std::string& sql)
        : LayerScene(writeConfiguration(layers, images), std::make_unique<MapTestDatabase>(sql))
    {}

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
    LayerScene(const std::string& configuration, std::unique_ptr<MapTestDatabase> fixture)
        : mDatabase(std::move(fixture))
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
    EXPECT_EQ(log.find("[WARN]"), std::string::npos) << log;

    std::unique_ptr<QxStatement> boxes(scene.database()->prepare(
        "SELECT mapLabelBBs.poiID, floors.name FROM mapLabelBBs JOIN pois ON pois.poiID = mapLabelBBs.poiID "
        "JOIN floors ON floors.ID = pois.floorID WHERE priority = 1"));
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
