// The focused-place pin on the sample venue, on the virtual clock: it drops onto the place shown, bounces as
// it lands and when it is tapped, and leaves the map with the place information.
#include "support/EglDevice.h"
#include "support/MapModulePoiDao.h"
#include "support/SampleVenueMap.h"

#include "animation/QxAnimationChannels.h"
#include "application/QxApplicationImpl.h"
#include "application/QxEngineContextImpl.h"
#include "application/QxIEngine.h"
#include "camera/QxAnimation.h"
#include "camera/QxInputEvent.h"
#include "camera/ZQRSceneUpdate.h"
#include "foundation/QxPositionToolbox.h"
#include "objects/QxIconMarker.h"
#include "objects/QxMarker.h"
#include "objects/QxPoint.h"
#include "picking/QxPickHandler.h"
#include "renderer/QxITexture.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxFindNodeByNameVisitor.h"
#include "scene/QxICamera.h"
#include "scene/QxLayerManager.h"
#include "scene/QxSpatial.h"
#include "scene/QxSpatialPrivate.h"
#include "sdk/camera/ZQRExploreRequestSignal.h"
#include "sdk/framework/ZQRMapRequestSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateClass.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/placedata/ZQRPlaceDataSource.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRPlaceInfoSignal.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/selection/ZQRMarkerOverlay.h"
#include "transforms/QxTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace {

using QxEngine::QxRefPtr;

class MarkerOverlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_EGL_DEVICE();
        ASSERT_TRUE(map.load());
        overlay = map.component<ZQRMarkerOverlay>();
        ASSERT_TRUE(overlay);
        const auto loader = map.component<ZQRMapLoader>();
        application = loader->getMQxApplication();
        poiDao = std::make_shared<MapModulePoiDao>(application);
        // A POI access that answers from the map module and can hide a place, in place of the data source's own.
        const auto source = map.component<ZQRPlaceDataSource>();
        post(
            std::make_shared<ZQRPlaceDataLoadedSignal>(source->getMPlaceDao(), source->getMCategoryDao(), poiDao));
    }

    void post(std::shared_ptr<const ZQRSignal> signal)
    {
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::move(signal), &map.view());
        map.advance(0.0);
    }
    // Selects the place as place selection does, with its floor explored first, at once, so that the layer
    // manager shows it (a hidden layer's objects are not updated, so they would not animate).
    void showPlace(const std::string& placeID)
    {
        if (const std::shared_ptr<ZQRPoi> poi = poiDao->get(placeID)) {
            post(std::make_shared<ZQRExploreRequestSignal>(
                ZQRSceneUpdate::sceneUpdateForViewModeAndFloorID(ZQRViewMode::eFloor, poi->getLayerName()),
                false));
            map.advance(0.1);
        }
        post(std::make_shared<ZQRPlaceInfoSignal>(placeID, std::nullopt));
    }

    QxRefPtr<Qx3DModule::QxPoint> pin() const { return overlay->getMPin(); }
    // Metres along the pin's local y axis, where the drop and the bounce move it: the translation of the
    // node that local animations drive, 0 before any ran.
    double offset() const
    {
        QxFindNodeByNameVisitor finder(QxEngine::QxAnimationChannels::mscLocalNode);
        pin()->getPrivate()->getNode()->accept(finder);
        return finder.getResult() ? finder.getResult()->getLocalTransform().getTranslation().y() : 0.0;
    }
    bool playing(const char* name) const
    {
        const QxRefPtr<QxEngine::QxAnimation> animation = pin()->editAnimation(name);
        return animation && animation->isPlaying();
    }
    std::string layerOfPin() const
    {
        const QxRefPtr<QxEngine::QxLayer> layer = pin()->getLayer();
        return layer ? layer->getName() : std::string();
    }

    SampleVenueMap map;
    std::shared_ptr<ZQRMarkerOverlay> overlay;
    QxApplication::QxIApplication* application = nullptr;
    std::shared_ptr<MapModulePoiDao> poiDao;
};

// The drop runs 1 s from 5 m above the place down onto it, slowly first (5 sin(pi/2 (1 - t))); the bounce
// follows as it lands and rises 1.5 m at half its 0.5 s.
TEST_F(MarkerOverlayTest, ThePinDropsOntoThePlaceAndBouncesAsItLands)
{
    const std::string shop = poiDao->placeNamed("Pizzeria Napoli");
    ASSERT_FALSE(shop.empty());
    const std::shared_ptr<ZQRPoi> poi = poiDao->get(shop);
    ASSERT_TRUE(poi);
    EXPECT_FALSE(pin()) << "made only when a place is shown";

    showPlace(shop);
    ASSERT_EQ(map.state(), ZQRStateClass::ePlaceInfo);
    ASSERT_TRUE(pin());
    EXPECT_EQ(layerOfPin(), poi->getLayerName());
    const QxEngine::QxPosition at = pin()->getPosition();
    // On the place itself, the floor's offset included (the pin's position is that of the world).
    QxEngine::QxPosition expected = poi->getCenter();
    map.engine()->getPositionToolbox()->convert(expected, at.mSRS);
    EXPECT_NEAR(at.mXOrLongitude, expected.mXOrLongitude, 1e-3);
    EXPECT_NEAR(at.mYOrLatitude, expected.mYOrLatitude, 1e-3);
    EXPECT_NEAR(at.mZOrAltitude, expected.mZOrAltitude, 1e-3);
    ASSERT_TRUE(pin()->editAnimation(ZQRMarkerOverlay::mscDropAnimationName));
    EXPECT_FLOAT_EQ(pin()->editAnimation(ZQRMarkerOverlay::mscDropAnimationName)->getDuration(), 1.0f);

    // A frame is drawn about every 1/60 s: the offsets are those of the frame nearest the time.
    const struct
    {
        double at;
        double offset;
        double tolerance;
    } samples[] = {
        {0.02, 5.0, 0.05},
        {0.5, 5.0 * std::sin(M_PI / 4.0), 0.15},
        {0.9, 5.0 * std::sin(M_PI / 2.0 * 0.1), 0.15},
    };
    double now = 0.0;
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.at);
        map.advance(sample.at - now);
        now = sample.at;
        EXPECT_NEAR(offset(), sample.offset, sample.tolerance);
        EXPECT_TRUE(playing(ZQRMarkerOverlay::mscDropAnimationName));
        EXPECT_FALSE(playing(ZQRMarkerOverlay::mscBounceAnimationName));
    }

    map.advance(1.05 - now);
    EXPECT_FALSE(playing(ZQRMarkerOverlay::mscDropAnimationName));
    ASSERT_TRUE(playing(ZQRMarkerOverlay::mscBounceAnimationName)) << "the landing starts the bounce";
    EXPECT_FLOAT_EQ(pin()->editAnimation(ZQRMarkerOverlay::mscBounceAnimationName)->getDuration(), 0.5f);
    map.advance(0.2);
    EXPECT_NEAR(offset(), 1.5, 0.15) << "near the top at half time";
    map.advance(0.4);
    EXPECT_FALSE(playing(ZQRMarkerOverlay::mscBounceAnimationName));
    EXPECT_NEAR(offset(), 0.0, 1e-3);
    EXPECT_EQ(layerOfPin(), poi->getLayerName()) << "it stays on the place";
}

// A tap on the pin, found by the engine's pick in the last frame, bounces it again under the same name.
TEST_F(MarkerOverlayTest, ATapOnThePinBouncesIt)
{
    const std::string shop = poiDao->placeNamed("Pizzeria Napoli");
    showPlace(shop);
    ASSERT_TRUE(pin());
    map.advance(2.0);
    ASSERT_FALSE(playing(ZQRMarkerOverlay::mscBounceAnimationName));
    const QxRefPtr<QxEngine::QxAnimation> landing = pin()->editAnimation(ZQRMarkerOverlay::mscBounceAnimationName);

    double x = 0, y = 0, depth = 0;
    map.engine()->getLayoutManager()->worldToScreen(pin()->getPosition(), &x, &y, &depth);
    ASSERT_TRUE(x > 0 && x < 1 && y > 0 && y < 1) << "the pin is off the screen at " << x << "," << y;
    // Just above the point: the icon stands on it.
    QxInputEvent tap(QxInputEvent::eSynthClick);
    tap.addTouchPoint(static_cast<float>(x), static_cast<float>(1.0 - y) - 0.02f);
    auto* impl = static_cast<QxApplication::QxApplicationImpl*>(application);
    impl->getEngineContext()->getPickHandler().handleInputEvent(tap);
    map.advance(0.1);

    EXPECT_TRUE(playing(ZQRMarkerOverlay::mscBounceAnimationName));
    EXPECT_NE(pin()->editAnimation(ZQRMarkerOverlay::mscBounceAnimationName).get(), landing.get())
        << "a new bounce replaces the one that ran";
    EXPECT_EQ(map.state(), ZQRStateClass::ePlaceInfo) << "the tap selects no place";
}

// Leaving the place information takes the pin off the map; showing another place moves and drops the same
// pin; a place without a POI shows none, and the pin hidden before stays hidden.
TEST_F(MarkerOverlayTest, ThePinFollowsThePlaceShownAndLeavesWithIt)
{
    const std::string first = poiDao->placeNamed("Pizzeria Napoli");
    ASSERT_FALSE(first.empty());
    std::string second;
    {
        std::map<std::string, std::string> names;
        application->getMapModule()->getPOINames(names);
        for (const auto& [id, name] : names)
            if (id != first && poiDao->get(id) &&
                poiDao->get(id)->getLayerName() != poiDao->get(first)->getLayerName())
                second = id;
    }
    ASSERT_FALSE(second.empty()) << "a place on another floor";

    showPlace(first);
    const QxRefPtr<Qx3DModule::QxPoint> made = pin();
    ASSERT_TRUE(made);
    map.advance(2.0);
    post(std::make_shared<ZQRMapRequestSignal>());
    ASSERT_EQ(map.state(), ZQRStateClass::eMap);
    EXPECT_FALSE(pin()->getLayer()) << "hidden on leaving";
    EXPECT_EQ(pin().get(), made.get()) << "but kept";

    showPlace(second);
    EXPECT_EQ(pin().get(), made.get());
    EXPECT_EQ(layerOfPin(), poiDao->get(second)->getLayerName());
    EXPECT_NEAR(pin()->getPosition().mXOrLongitude, poiDao->get(second)->getCenter().mXOrLongitude, 1e-9);
    map.advance(0.1);
    EXPECT_TRUE(playing(ZQRMarkerOverlay::mscDropAnimationName)) << "dropped again";

    post(std::make_shared<ZQRMapRequestSignal>());
    poiDao->hide(first);
    showPlace(first);
    ASSERT_EQ(map.state(), ZQRStateClass::ePlaceInfo);
    EXPECT_FALSE(pin()->getLayer()) << "no POI, no pin";
}

// The pin's icon is the place pin in the theme's accent colours (accent inside, the inverse around it, the
// dark accent for the outline), as the resource manager makes it.
TEST_F(MarkerOverlayTest, ThePinWearsTheAccentColouredIcon)
{
    showPlace(poiDao->placeNamed("Pizzeria Napoli"));
    ASSERT_TRUE(pin());
    const auto resources = map.component<ZQRResourceManager>();
    const auto theme = map.component<ZQRThemeLoader>();
    ASSERT_TRUE(resources && theme);
    const auto iconOfPin = [&]() -> const QxEngine::QxITexture* {
        const QxRefPtr<Qx3DModule::QxMarker> marker = pin()->editMarker(0);
        Qx3DModule::QxIconMarker* icon = marker ? marker->asIconMarker() : nullptr;
        return icon ? icon->getIcon().get() : nullptr;
    };
    const QxEngine::QxITexture* blank = resources->getTextureEmpty().get();
    ASSERT_TRUE(map.waitUntil([&] { return iconOfPin() && iconOfPin() != blank; }));

    // Asked again with the accent colours, the cached texture comes at once.
    const QxEngine::QxITexture* expected = nullptr;
    resources->getTexture(ZQRMarkerOverlay::mscPinTextureName, *theme->colorAccent(), *theme->colorAccentInverse(),
                          *theme->colorAccentDark(),
                          [&](const ZQRResourceManager::TextureRef& texture) { expected = texture.get(); });
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(iconOfPin(), expected);
}

} // namespace
