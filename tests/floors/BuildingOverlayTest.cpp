// The building pins on the sample venue (buildings "main" and "annex", global layer "site"), on the virtual
// clock: made once everything is loaded, shown and coloured by the explored building and view mode, a tap
// asking to fly into the building, and one pin per building however often loading is heard again.
#include "support/EglDevice.h"
#include "support/MapModulePoiDao.h"
#include "support/SampleVenueMap.h"

#include "application/QxApplicationImpl.h"
#include "application/QxEngineContextImpl.h"
#include "application/QxIEngine.h"
#include "camera/QxInputEvent.h"
#include "camera/ZQRCameraHeading.h"
#include "camera/ZQRCameraUpdate.h"
#include "camera/ZQRSceneContext.h"
#include "foundation/QxPositionToolbox.h"
#include "objects/QxIconMarker.h"
#include "objects/QxMarker.h"
#include "objects/QxPoint.h"
#include "picking/QxPickHandler.h"
#include "platform/runtime/NotificationCenter.h"
#include "renderer/QxITexture.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxICamera.h"
#include "scene/QxLayerManager.h"
#include "sdk/camera/ZQRExploreRequestSignal.h"
#include "sdk/camera/ZQRExploreSignal.h"
#include "sdk/floors/ZQRBuildingMarker.h"
#include "sdk/floors/ZQRBuildingOverlay.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/placedata/ZQRPlaceDataSource.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRPoi.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

using QxEngine::QxRefPtr;
using Strings = std::vector<std::string>;

class BuildingOverlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_EGL_DEVICE();
        ASSERT_TRUE(map.load());
        overlay = map.component<ZQRBuildingOverlay>();
        ASSERT_TRUE(overlay);
        application = map.component<ZQRMapLoader>()->getMQxApplication();
        poiDao = std::make_shared<MapModulePoiDao>(application);
    }

    void post(std::shared_ptr<const ZQRSignal> signal)
    {
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::move(signal), &map.view());
        map.advance(0.0);
    }
    // A POI access that answers from the map module and can hide a place, in place of the data source's own.
    void loadPlaceData()
    {
        const auto source = map.component<ZQRPlaceDataSource>();
        post(
            std::make_shared<ZQRPlaceDataLoadedSignal>(source->getMPlaceDao(), source->getMCategoryDao(), poiDao));
    }
    void explore(ZQRViewMode mode, std::optional<std::string> building)
    {
        std::optional<std::string> floor;
        if (building)
            floor = *building + "-0";
        post(std::make_shared<ZQRExploreSignal>(mode, ZQRSceneContext::initWithBuildingID(building, floor),
                                                nullptr, true, true, nullptr, 0.0f));
    }

    Strings pinIds() const
    {
        Strings ids;
        for (const auto& marker : overlay->getMBuildingMarkers())
            ids.push_back(marker->mId);
        return ids;
    }
    // The ids of the pins in a layer, each with the layer's name.
    Strings shown() const
    {
        Strings ids;
        for (const auto& marker : overlay->getMBuildingMarkers())
            if (const QxRefPtr<QxEngine::QxLayer> layer = marker->mQxPoint->getLayer())
                ids.push_back(marker->mId + "@" + layer->getName());
        return ids;
    }
    const QxEngine::QxITexture* iconOf(const ZQRBuildingMarker& marker) const
    {
        const QxRefPtr<Qx3DModule::QxMarker> first = marker.mQxPoint->editMarker(0);
        Qx3DModule::QxIconMarker* icon = first ? first->asIconMarker() : nullptr;
        return icon ? icon->getIcon().get() : nullptr;
    }
    // The texture the resource manager has cached for the pin of that look; null while it has none (the
    // first call asks for it).
    const QxEngine::QxITexture* cachedPin(bool focused) const
    {
        const auto resources = map.component<ZQRResourceManager>();
        const auto theme = map.component<ZQRThemeLoader>();
        // Delivered within the call once cached; a first request delivers later, when this call is long over.
        const auto found = std::make_shared<const QxEngine::QxITexture*>(nullptr);
        const auto keep = [found](const ZQRResourceManager::TextureRef& texture) { *found = texture.get(); };
        if (focused)
            resources->getTexture(ZQRBuildingOverlay::mscFocusedTextureName, *theme->colorAccentInverse(),
                                  *theme->colorAccent(), *theme->colorAccentDark(), keep);
        else
            resources->getTexture(ZQRBuildingOverlay::mscNormalTextureName, *theme->buildingNormalPinForeground(),
                                  *theme->buildingNormalPinBackground(), *theme->buildingNormalPinForeground(),
                                  keep);
        return *found;
    }

    SampleVenueMap map;
    std::shared_ptr<ZQRBuildingOverlay> overlay;
    QxApplication::QxIApplication* application = nullptr;
    std::shared_ptr<MapModulePoiDao> poiDao;
};

// One pin per building that has a POI, in the venue's order, 40 m up over the POI's centre; made anew, without
// the old ones, whenever the place data is heard again.
TEST_F(BuildingOverlayTest, PinsStandFortyMetresAboveTheBuildingsWithAPoi)
{
    // What the map loaded with: the bundle's place access, which knows both buildings.
    EXPECT_EQ(pinIds(), (Strings{"main", "annex"}));

    const struct
    {
        const char* what;
        Strings hidden;
        Strings pins;
    } cases[] = {
        {"both buildings", {}, {"main", "annex"}},
        {"the annex without a POI", {"annex"}, {"main"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& id : c.hidden)
            poiDao->hide(id);
        loadPlaceData();
        ASSERT_EQ(pinIds(), c.pins);
        for (const auto& marker : overlay->getMBuildingMarkers()) {
            SCOPED_TRACE(marker->mId);
            const std::shared_ptr<ZQRPoi> poi = poiDao->get(marker->mId);
            ASSERT_TRUE(poi);
            QxEngine::QxPosition expected = poi->getCenter();
            expected.mZOrAltitude = ZQRBuildingOverlay::mscPinAltitude;
            QxEngine::QxPosition at = marker->mQxPoint->getPosition();
            map.engine()->getPositionToolbox()->convert(expected, at.mSRS);
            EXPECT_NEAR(at.mXOrLongitude, expected.mXOrLongitude, 1e-6);
            EXPECT_NEAR(at.mYOrLatitude, expected.mYOrLatitude, 1e-6);
            EXPECT_NEAR(at.mZOrAltitude, expected.mZOrAltitude, 1e-6);
            EXPECT_EQ(marker->mQxPoint->getID(), marker->mId);
            EXPECT_FALSE(marker->mQxPoint->getNotifyPOISelectedOnClick());
        }
    }
}

// In the global view every pin is in the global layer, the explored building's in the accent colours; in
// another view the explored building's pin is hidden and the others keep their normal colours.
TEST_F(BuildingOverlayTest, PinsFollowTheExploredBuildingAndTheViewMode)
{
    loadPlaceData();
    ASSERT_EQ(pinIds(), (Strings{"main", "annex"}));
    // Both looks cached first: two pins asking for a look not yet cached may each get a texture of their own.
    ASSERT_TRUE(map.waitUntil([&] { return cachedPin(true) && cachedPin(false); }));
    const struct
    {
        const char* what;
        ZQRViewMode mode;
        std::optional<std::string> building;
        Strings shown;
        std::optional<std::string> accented;
    } steps[] = {
        {"global, no building", ZQRViewMode::eGlobal, std::nullopt, {"main@site", "annex@site"}, std::nullopt},
        {"into the main building", ZQRViewMode::eFloor, "main", {"annex@site"}, std::nullopt},
        {"back out, main still explored", ZQRViewMode::eGlobal, "main", {"main@site", "annex@site"}, "main"},
        {"the annex from outside", ZQRViewMode::eGlobal, "annex", {"main@site", "annex@site"}, "annex"},
        {"into the annex", ZQRViewMode::eFloor, "annex", {"main@site"}, std::nullopt},
        {"a building without a pin", ZQRViewMode::eFloor, "elsewhere", {"main@site", "annex@site"}, std::nullopt},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        explore(step.mode, step.building);
        EXPECT_EQ(shown(), step.shown);
        for (const auto& marker : overlay->getMBuildingMarkers()) {
            if (!marker->mQxPoint->getLayer())
                continue;
            SCOPED_TRACE(marker->mId);
            const bool accent = step.accented == marker->mId;
            EXPECT_TRUE(map.waitUntil([&] { return cachedPin(accent) && iconOf(*marker) == cachedPin(accent); }))
                << (accent ? "accent" : "normal") << " colours expected";
        }
    }
}

// A tap on a pin, found by the engine's pick in the last frame, asks for an animated flight into its
// building in floor view, facing as the building does; it selects no place.
TEST_F(BuildingOverlayTest, ATapOnAPinAsksToExploreItsBuilding)
{
    loadPlaceData();
    explore(ZQRViewMode::eGlobal, std::nullopt);
    // The map loader hid every layer; the layer manager shows the global one in the global view.
    QxRefPtr<QxEngine::QxLayer> site = map.engine()->getLayerManager()->editLayer("site");
    ASSERT_TRUE(site);
    site->setVisible(true);
    map.advance(0.1);

    std::vector<std::shared_ptr<const ZQRExploreRequestSignal>> requests;
    Strings selections;
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(&requests, "ExploreRequest", &map.view(), [&](const platform::Notification& n) {
        requests.push_back(
            std::dynamic_pointer_cast<const ZQRExploreRequestSignal>(ZQRSignal::getSignal(n.mUserInfo)));
    });
    for (const char* name : {"DidSelectPlace", "DidSelectBuilding", "PlaceInfo"})
        center.addObserver(&requests, name, &map.view(),
                           [&](const platform::Notification& n) { selections.push_back(n.mName); });

    const ZQRBuildingMarker& annex = *overlay->getMBuildingMarkers().at(1);
    ASSERT_EQ(annex.mId, "annex");
    double x = 0, y = 0, depth = 0;
    map.engine()->getLayoutManager()->worldToScreen(annex.mQxPoint->getPosition(), &x, &y, &depth);
    ASSERT_TRUE(x > 0 && x < 1 && y > 0 && y < 1) << "the pin is off the screen at " << x << "," << y;
    // Just above the point: the icon stands on it.
    QxInputEvent tap(QxInputEvent::eSynthClick);
    tap.addTouchPoint(static_cast<float>(x), static_cast<float>(1.0 - y) - 0.02f);
    static_cast<QxApplication::QxApplicationImpl*>(application)
        ->getEngineContext()
        ->getPickHandler()
        .handleInputEvent(tap);
    map.advance(0.0);
    center.removeObserver(&requests);

    ASSERT_EQ(requests.size(), 1u);
    const ZQRExploreRequestSignal& request = *requests[0];
    EXPECT_TRUE(request.getMAnimated());
    ASSERT_TRUE(request.getMCameraUpdate());
    const ZQRCameraUpdate& update = *request.getMCameraUpdate();
    ASSERT_EQ(update.getTargets().size(), 1u);
    const std::string* target = std::get_if<std::string>(&update.getTargets()[0]);
    ASSERT_NE(target, nullptr) << "a place, the building";
    EXPECT_EQ(*target, "annex");
    EXPECT_EQ(update.getViewMode(), ZQRViewMode::eFloor);
    EXPECT_TRUE(update.getHeading()->isEqualToHeading(ZQRCameraHeading::cameraHeadingForPlaceID("annex").get()));
    EXPECT_TRUE(selections.empty());
}

// Each loading signal heard again makes the pins anew (loading a map again re-runs its loading states):
// the pins made before leave their layer and their taps, and one pin per building remains.
TEST_F(BuildingOverlayTest, LoadingHeardAgainLeavesOnePinPerBuilding)
{
    loadPlaceData();
    explore(ZQRViewMode::eGlobal, std::nullopt);
    std::vector<QxRefPtr<Qx3DModule::QxPoint>> before;
    for (const auto& marker : overlay->getMBuildingMarkers())
        before.push_back(marker->mQxPoint);
    ASSERT_EQ(before.size(), 2u);

    const auto loader = map.component<ZQRMapLoader>();
    post(std::make_shared<ZQRMapLoadedSignal>(loader->getMQxEAGLView()));
    loadPlaceData();
    EXPECT_EQ(pinIds(), (Strings{"main", "annex"}));
    EXPECT_TRUE(shown().empty()) << "new pins wait for the next explore signal";
    for (const auto& old : before) {
        EXPECT_FALSE(old->getLayer());
        for (const auto& marker : overlay->getMBuildingMarkers())
            EXPECT_NE(marker->mQxPoint.get(), old.get());
    }

    explore(ZQRViewMode::eGlobal, std::nullopt);
    EXPECT_EQ(shown(), (Strings{"main@site", "annex@site"}));
}

} // namespace
