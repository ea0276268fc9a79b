// The map's place labels on the sample venue, on the real engine: the names of the place data (the host's
// among them) label the map once the map is loaded, replaced place data rewrites or clears a label, and the
// points in the scene when the first dataset is shown are drawn among the rooms rather than over them.
#include "support/EglDevice.h"
#include "support/RecordingMapModule.h"
#include "support/SampleVenueMap.h"

#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "application/QxITextureManager.h"
#include "archive/QxInstanceFactory.h"
#include "camera/ZQRSceneUpdate.h"
#include "framework/ZQRLifeCycleListener.h"
#include "framework/ZQRPosition.h"
#include "objects/QxIconMarkerDescriptor.h"
#include "objects/QxPoint.h"
#include "objects/QxPointDescriptor.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxLayerManager.h"
#include "scene/QxQuery.h"
#include "sdk/loading/ZQRDatasetSelectedSignal.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRMapLoader.h"
#include "sdk/placedata/ZQRPlaceOverlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using QxEngine::QxRefPtr;

// An icon point drawn on top of the scene, in the layer.
QxRefPtr<Qx3DModule::QxPoint> pointOnTop(QxEngine::QxIEngine& engine, const ZQRPosition& position,
                                         const std::string& layer)
{
    QxRefPtr<Qx3DModule::QxPointDescriptor> descriptor = Qx3DModule::QxPointDescriptor::create();
    descriptor->mID = "label-test-point";
    descriptor->mPosition = QxEngine::QxPosition(position.getLongitude(), position.getLatitude(), 0.0);
    descriptor->mDrawOnTop = true;
    QxRefPtr<Qx3DModule::QxIconMarkerDescriptor> icon = Qx3DModule::QxIconMarkerDescriptor::create();
    icon->mIcon = engine.getTextureManager()->createColorTexture(QxEngine::QxColor{0, 0, 1, 1}, 8, 8);
    descriptor->mMarkers.push_back(icon);
    QxRefPtr<Qx3DModule::QxPoint> point = engine.getInstanceFactory()->instantiate(descriptor);
    if (point)
        point->setLayer(engine.getLayerManager()->editLayer(layer), true);
    return point;
}

} // namespace

// The sample venue loaded with the host's place data: the café renamed, a shop's name emptied.
class PlaceLabels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_EGL_DEVICE();
        mListener->mMapReadyForPlaceUpdate = [](ZQRMapView& map) {
            map.updatePlaceData(R"({"places": {"main-0.6": {"name": "Lakeside"}, "main-0.5": {"name": ""}}})");
        };
        mMap.view().setLifeCycleListener(mListener);
        ASSERT_TRUE(mMap.load());
        mMap.advance(1);
        const auto loader = mMap.component<ZQRMapLoader>();
        ASSERT_TRUE(loader && loader->getMQxApplication());
        mApplication = loader->getMQxApplication();
        mModule = mApplication->getMapModule();
        mOverlay = mMap.component<ZQRPlaceOverlay>();
        ASSERT_TRUE(mOverlay && mModule);
    }
    void TearDown() override
    {
        for (QxRefPtr<Qx3DModule::QxPoint>* point : {&mEarlyPoint, &mLatePoint})
            if (*point)
                (*point)->setLayer(nullptr, true);
        if (mOverlay && mRecorder) {
            ZQRMapLoadedSignal loaded(nullptr);
            loaded.setMQxApplication(mApplication);
            loaded.setMQxMapModule(mModule);
            mOverlay->handleMapLoaded(loaded);
        }
    }
    std::string labelOf(const std::string& placeID)
    {
        std::string name = "(none)";
        mModule->getPlaceName(placeID, name);
        return name;
    }
    // From now on the overlay talks to the map through a recorder.
    void record()
    {
        mRecorder = std::make_unique<RecordingMapModule>(*mModule);
        ZQRMapLoadedSignal loaded(nullptr);
        loaded.setMQxApplication(mApplication);
        loaded.setMQxMapModule(mRecorder.get());
        mOverlay->handleMapLoaded(loaded);
    }

    SampleVenueMap mMap;
    std::shared_ptr<ZQRLifeCycleListener> mListener = std::make_shared<ZQRLifeCycleListener>();
    QxApplication::QxIApplication* mApplication = nullptr;
    QxIMapModule* mModule = nullptr;
    std::shared_ptr<ZQRPlaceOverlay> mOverlay;
    std::unique_ptr<RecordingMapModule> mRecorder;
    QxRefPtr<Qx3DModule::QxPoint> mEarlyPoint;
    QxRefPtr<Qx3DModule::QxPoint> mLatePoint;
};

TEST_F(PlaceLabels, ThePlaceDataNamesLabelTheMapAndAnEmptyNameKeepsTheMapsText)
{
    const struct
    {
        const char* mPlaceID;
        const char* mLabel;
    } cases[] = {
        // The map data says "Cafe du Lac"; the host's name is written over it.
        {"main-0.6", "Lakeside"},
        // Named in the bundle's texts.
        {"main-0.11", "Cash Point"},
        // The host's empty name is not written: the map data's text stays.
        {"main-0.5", "Pas a Pas"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(labelOf(c.mPlaceID), c.mLabel) << c.mPlaceID;
}

TEST_F(PlaceLabels, ReplacedPlaceDataRewritesOrClearsTheLabel)
{
    record();
    const struct
    {
        const char* mName;
        const char* mData;
        // The label text written, and whether the host's icon is cleared too.
        const char* mLabel;
        bool mIconCleared;
    } cases[] = {
        {"a new name", R"({"name": "Lakeside Terrace"})", "Lakeside Terrace", false},
        {"only an icon: the name stays", R"({"icon": "bar"})", "Lakeside Terrace", false},
        {"no data: neither name nor icon", "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        mRecorder->mCalls.clear();
        ASSERT_TRUE(mMap.view().setPlaceID("main-0.6", c.mData));
        mMap.advance(0.1);
        ASSERT_EQ(mRecorder->mCalls.size(), c.mIconCleared ? 2u : 1u);
        EXPECT_EQ(mRecorder->mCalls[0].mOperation, "setPlaceName");
        EXPECT_EQ(mRecorder->mCalls[0].mPlaceIDs, std::vector<std::string>{"main-0.6"});
        EXPECT_EQ(mRecorder->mCalls[0].mName, c.mLabel);
        if (c.mIconCleared) {
            EXPECT_EQ(mRecorder->mCalls[1].mOperation, "setPlaceIcon");
            EXPECT_EQ(mRecorder->mCalls[1].mIcon.mScale, 1.0);
            EXPECT_FALSE(mRecorder->mCalls[1].mIcon.mImage);
        }
        EXPECT_EQ(labelOf("main-0.6"), c.mLabel);
    }
}

TEST_F(PlaceLabels, PointsInTheSceneWhenTheDatasetIsShownAreNotDrawnOnTopAndLaterOnesKeepTheirOwnSetting)
{
    mMap.view().updateScene(ZQRSceneUpdate::sceneUpdateForViewModeAndFloorID(ZQRViewMode::eFloor, "main-0"));
    mMap.advance(2);
    const std::shared_ptr<ZQRPosition> cafe = mMap.view().getPlacePosition("main-0.6");
    ASSERT_TRUE(cafe);
    mEarlyPoint = pointOnTop(*mApplication->getEngine(), *cafe, "main-0");
    ASSERT_TRUE(mEarlyPoint);
    mMap.advance(0.1);
    ASSERT_TRUE(mEarlyPoint->isDrawnOnTop());

    mOverlay->handleDatasetSelected(ZQRDatasetSelectedSignal());
    EXPECT_FALSE(mEarlyPoint->isDrawnOnTop());
    QxEngine::QxQuery points;
    points.where("class", QxEngine::QxQuery::eEqual, "Qx3DModule::QxPoint");
    const auto found = mApplication->getEngine()->query(points);
    EXPECT_GT(found.size(), 1u);
    for (const QxRefPtr<QxEngine::QxSpatial>& point : found)
        EXPECT_FALSE(point->isDrawnOnTop());

    const std::shared_ptr<ZQRPosition> cash = mMap.view().getPlacePosition("main-0.11");
    ASSERT_TRUE(cash);
    mLatePoint = pointOnTop(*mApplication->getEngine(), *cash, "main-0");
    ASSERT_TRUE(mLatePoint);
    mMap.advance(1);
    EXPECT_TRUE(mLatePoint->isDrawnOnTop());
    EXPECT_FALSE(mEarlyPoint->isDrawnOnTop());
}
