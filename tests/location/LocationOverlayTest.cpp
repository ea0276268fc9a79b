// The location overlay on the sample venue, through the public map view on the real engine and the run loop's
// virtual clock: accepted locations are posted as the location bridge posts them, compass headings and the
// compass state as the compass posts them.
#include "support/EglDevice.h"
#include "support/ImageCompare.h"
#include "support/MapModulePoiDao.h"
#include "support/SampleVenueMap.h"
#include "support/TestFiles.h"

#include "application/QxApplicationImpl.h"
#include "application/QxI3DModule.h"
#include "application/QxIEngine.h"
#include "camera/QxAnimation.h"
#include "camera/ZQRCameraPitch.h"
#include "camera/ZQRCameraTarget.h"
#include "camera/ZQRCameraUpdate.h"
#include "camera/ZQRCameraUpdateBuilder.h"
#include "camera/ZQRSceneContext.h"
#include "camera/ZQRSceneUpdate.h"
#include "foundation/QxPositionToolbox.h"
#include "framework/ZQRLocation.h"
#include "framework/ZQRPosition.h"
#include "objects/QxIconMarker.h"
#include "objects/QxMarker.h"
#include "objects/QxPoint.h"
#include "platform/drawing/Image.h"
#include "renderer/QxITexture.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxLayerManager.h"
#include "sdk/camera/ZQRExploreRequestSignal.h"
#include "sdk/compass/ZQRCompassDataSignal.h"
#include "sdk/compass/ZQRCompassParams.h"
#include "sdk/compass/ZQRCompassStateSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/loading/ZQREAGLView.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/location/ZQRLocationDataSignal.h"
#include "sdk/location/ZQRLocationOverlay.h"
#include "sdk/parameters/ZQRAppParams.h"
#include "sdk/parameters/ZQRParametersLoader.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRUtilsController.h"

#include <gtest/gtest.h>
#include <thread>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace {

using QxEngine::QxRefPtr;
using PointRef = QxRefPtr<Qx3DModule::QxPoint>;

// The sample venue with its overlay, a spot inside the main building and ways to post what the overlay hears.
class LocationOverlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_EGL_DEVICE();
        ASSERT_TRUE(map.load());
        overlay = map.component<ZQRLocationOverlay>();
        ASSERT_TRUE(overlay);
        utils = map.component<ZQRUtilsController>()->getMPositionUtils();
        ASSERT_TRUE(utils);
        // A shop's centre in the main building: the spot every location is placed around, on any of its floors.
        MapModulePoiDao pois(map.component<ZQRMapLoader>()->getMQxApplication());
        const std::shared_ptr<ZQRPoi> shop = pois.get(pois.placeNamed("Pizzeria Napoli"));
        ASSERT_TRUE(shop);
        spot = shop->getCenter();
        toolbox().convert(spot, toolbox().getSceneSRS());
        spot.mZOrAltitude = 0.0;
        // The sample's parameters turn the camera with the compass; most cases here want the heading marker.
        compass = map.component<ZQRParametersLoader>()->getMAppParams()->getMCompassParams();
        ASSERT_TRUE(compass);
        compass->setMEnabled(false);
        // Any move of the map's own first view is over.
        map.advance(2.0);
    }

    const QxEngine::QxPositionToolbox& toolbox() const { return *utils->getMQxPositionToolbox(); }
    std::shared_ptr<ZQRVenueLayout> venue() const
    {
        return map.component<ZQRParametersLoader>()->getMVenueLayout();
    }
    QxRefPtr<QxEngine::QxLayer> layer(const std::string& name) const
    {
        return map.engine()->getLayerManager()->editLayer(name);
    }

    // A location `east` metres east of the spot, on the floor drawn by the layer, altitude 0 as the bridge
    // places them.
    ZQRLocation locationAt(const std::string& floorLayer, double east, double accuracy) const
    {
        QxEngine::QxPosition scene = spot;
        scene.mXOrLongitude += east;
        const QxEngine::QxPosition geographic = utils->geoConvertToWGS84(scene);
        return ZQRLocation(ZQRPosition(geographic.mYOrLatitude, geographic.mXOrLongitude, 0.0,
                                       venue()->getSceneForLayerName(floorLayer)),
                           -1.0, accuracy);
    }
    // Where a marker on the floor stands in the scene when it has reached `east` metres east of the spot: its
    // layer lifts it by the layer's offset.
    QxEngine::QxPosition expectedAt(const std::string& floorLayer, double east) const
    {
        QxEngine::QxPosition expected = spot;
        expected.mXOrLongitude += east;
        expected.mZOrAltitude += layer(floorLayer)->getPosition().mZOrAltitude;
        return expected;
    }

    void post(std::shared_ptr<const ZQRSignal> signal)
    {
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::move(signal), &map.view());
        map.advance(0.0);
    }
    void feed(const ZQRLocation& location)
    {
        post(std::make_shared<ZQRLocationDataSignal>(std::make_shared<const ZQRLocation>(location)));
    }
    // Shows the floor at once: a hidden layer's objects are not updated, so they would not move.
    void showFloor(const std::string& floorLayer)
    {
        post(std::make_shared<ZQRExploreRequestSignal>(
            ZQRSceneUpdate::sceneUpdateForViewModeAndFloorID(ZQRViewMode::eFloor, floorLayer), false));
        map.advance(0.6);
    }

    static std::string layerOf(const PointRef& marker)
    {
        const QxRefPtr<QxEngine::QxLayer> layer = marker ? marker->getLayer() : nullptr;
        return layer ? layer->getName() : std::string();
    }
    static bool moving(const PointRef& marker)
    {
        const QxRefPtr<QxEngine::QxAnimation> move =
            marker ? marker->editAnimation(ZQRLocationOverlay::mscAnimationName) : nullptr;
        return move && move->isPlaying();
    }
    ::testing::AssertionResult standsAt(const PointRef& marker, const QxEngine::QxPosition& expected,
                                        double tolerance = 0.02) const
    {
        if (!marker)
            return ::testing::AssertionFailure() << "no marker";
        QxEngine::QxPosition at = marker->getPosition();
        toolbox().convert(at, toolbox().getSceneSRS());
        const double dx = at.mXOrLongitude - expected.mXOrLongitude, dy = at.mYOrLatitude - expected.mYOrLatitude,
                     dz = at.mZOrAltitude - expected.mZOrAltitude;
        if (std::abs(dx) > tolerance || std::abs(dy) > tolerance || std::abs(dz) > tolerance)
            return ::testing::AssertionFailure() << "off by (" << dx << ", " << dy << ", " << dz << ")";
        return ::testing::AssertionSuccess();
    }

    SampleVenueMap map{platform::Size{320.0, 240.0}};
    std::shared_ptr<ZQRLocationOverlay> overlay;
    std::shared_ptr<ZQRPositionUtils> utils;
    std::shared_ptr<ZQRCompassParams> compass;
    QxEngine::QxPosition spot;
};

// The first location puts the pin and the circle there at once; a move of 5 m on the floor glides every
// marker along in a straight line over 0.5 s, at constant speed; a location arriving mid-move starts the
// next move from where the markers are; a move of 5 cm jumps.
TEST_F(LocationOverlayTest, MovesOnTheFloorGlideAndTinyOnesJump)
{
    showFloor("main-0");
    feed(locationAt("main-0", 0.0, 5.0));
    const PointRef pin = overlay->getMPin();
    ASSERT_TRUE(pin);
    ASSERT_TRUE(overlay->getMAccuracy());
    EXPECT_EQ(layerOf(pin), "main-0");
    EXPECT_EQ(layerOf(overlay->getMAccuracy()), "main-0");
    EXPECT_FALSE(moving(pin)) << "a new pin has no layer to glide on";
    EXPECT_TRUE(standsAt(pin, expectedAt("main-0", 0.0)));
    EXPECT_TRUE(standsAt(overlay->getMAccuracy(), expectedAt("main-0", 0.0)));
    // A heading marker comes along from now on.
    post(std::make_shared<ZQRCompassDataSignal>(90.0));
    ASSERT_TRUE(overlay->getMHeading());

    feed(locationAt("main-0", 5.0, 5.0));
    EXPECT_EQ(overlay->getMPin().get(), pin.get()) << "the same pin moves";
    // A move plays from the next frame on.
    map.advance(0.02);
    for (const PointRef& marker : {pin, overlay->getMAccuracy(), overlay->getMHeading()}) {
        ASSERT_TRUE(moving(marker));
        EXPECT_FLOAT_EQ(marker->editAnimation(ZQRLocationOverlay::mscAnimationName)->getDuration(), 0.5f);
    }
    map.advance(0.23);
    // A frame is drawn about every 1/60 s: 5 m in 0.5 s is 0.17 m a frame.
    for (const PointRef& marker : {pin, overlay->getMAccuracy(), overlay->getMHeading()})
        EXPECT_TRUE(standsAt(marker, expectedAt("main-0", 2.5), 0.2));

    // Mid-move: the next one starts where the pin is now, from about 2.5 m to 10 m.
    feed(locationAt("main-0", 10.0, 5.0));
    map.advance(0.02);
    ASSERT_TRUE(moving(pin));
    map.advance(0.23);
    EXPECT_TRUE(standsAt(pin, expectedAt("main-0", 6.25), 0.3));
    map.advance(0.3);
    for (const PointRef& marker : {pin, overlay->getMAccuracy(), overlay->getMHeading()}) {
        EXPECT_FALSE(moving(marker));
        EXPECT_TRUE(standsAt(marker, expectedAt("main-0", 10.0)));
        EXPECT_EQ(layerOf(marker), "main-0");
    }

    feed(locationAt("main-0", 10.05, 5.0));
    EXPECT_TRUE(standsAt(pin, expectedAt("main-0", 10.05), 0.005)) << "there at once";
    map.advance(0.02);
    EXPECT_FALSE(moving(pin));
    EXPECT_FALSE(moving(overlay->getMAccuracy()));
    EXPECT_TRUE(standsAt(pin, expectedAt("main-0", 10.05), 0.005));

    // A glide after a jump (which placed the markers in the layer afresh) ends on the location too.
    feed(locationAt("main-0", 15.05, 5.0));
    map.advance(0.6);
    for (const PointRef& marker : {pin, overlay->getMAccuracy(), overlay->getMHeading()})
        EXPECT_TRUE(standsAt(marker, expectedAt("main-0", 15.05)));
}

// A location on another floor puts every marker on that floor's layer at once, however far it moved; the
// offset at which the layer manager stands a floor is no move on it.
TEST_F(LocationOverlayTest, AnotherFloorJumpsAndChangesLayer)
{
    showFloor("main-0");
    feed(locationAt("main-0", 0.0, 3.0));
    post(std::make_shared<ZQRCompassDataSignal>(0.0));
    ASSERT_TRUE(overlay->getMPin() && overlay->getMAccuracy() && overlay->getMHeading());

    // Another floor shown: the markers' floor stands lowered under it, which is no move of theirs; 5 cm on
    // their floor still jumps.
    showFloor("main-1");
    ASSERT_LT(layer("main-0")->getPosition().mZOrAltitude, -1.0);
    feed(locationAt("main-0", 0.05, 3.0));
    map.advance(0.02);
    EXPECT_FALSE(moving(overlay->getMPin()));
    EXPECT_TRUE(standsAt(overlay->getMPin(), expectedAt("main-0", 0.05), 0.005));

    feed(locationAt("main-1", 5.0, 3.0));
    map.advance(0.02);
    for (const PointRef& marker : {overlay->getMPin(), overlay->getMAccuracy(), overlay->getMHeading()}) {
        EXPECT_EQ(layerOf(marker), "main-1");
        EXPECT_FALSE(moving(marker));
        EXPECT_TRUE(standsAt(marker, expectedAt("main-1", 5.0)));
    }
}

// The circle is the accuracy's diameter across (its icon spans one unit): none is made for accuracy 0, an
// existing one shrinks to nothing; a location without position, or on a floor the venue does not have,
// leaves the markers as they were; a location signal without location takes everything off.
TEST_F(LocationOverlayTest, TheCircleSpansTheAccuracyAndNoLocationRemovesAll)
{
    showFloor("main-0");
    feed(locationAt("main-0", 0.0, 0.0));
    ASSERT_TRUE(overlay->getMPin());
    EXPECT_FALSE(overlay->getMAccuracy()) << "no circle for accuracy 0";

    const struct
    {
        double accuracy;
        float scale;
    } cases[] = {{5.0, 10.0f}, {0.5, 1.0f}, {0.0, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accuracy);
        feed(locationAt("main-0", 0.0, c.accuracy));
        ASSERT_TRUE(overlay->getMAccuracy());
        EXPECT_FLOAT_EQ(overlay->getMAccuracy()->getScale(), c.scale);
        EXPECT_TRUE(standsAt(overlay->getMPin(), expectedAt("main-0", 0.0)));
    }

    const PointRef pin = overlay->getMPin();
    const PointRef circle = overlay->getMAccuracy();
    EXPECT_TRUE(standsAt(pin, expectedAt("main-0", 0.0)));
    feed(ZQRLocation());
    EXPECT_TRUE(standsAt(pin, expectedAt("main-0", 0.0)));
    ZQRLocation unknownFloor(ZQRPosition(0.0, 0.0, 0.0, std::make_shared<const ZQRSceneContext>("main", "main-9")),
                             -1.0, 5.0);
    feed(unknownFloor);
    EXPECT_EQ(overlay->getMPin().get(), pin.get());
    EXPECT_EQ(layerOf(pin), "main-0");
    EXPECT_TRUE(standsAt(pin, expectedAt("main-0", 0.0)));

    post(std::make_shared<ZQRCompassDataSignal>(0.0));
    ASSERT_TRUE(overlay->getMHeading());
    post(std::make_shared<ZQRLocationDataSignal>(nullptr));
    EXPECT_FALSE(overlay->getMPin());
    EXPECT_FALSE(overlay->getMAccuracy());
    EXPECT_FALSE(overlay->getMHeading());
    EXPECT_FALSE(pin->getLayer()) << "taken off the map, not only forgotten";
    EXPECT_FALSE(circle->getLayer());
    EXPECT_FALSE(pin->editAnimation(ZQRLocationOverlay::mscAnimationName));

    // The next location makes them anew.
    feed(locationAt("main-0", 1.0, 2.0));
    ASSERT_TRUE(overlay->getMPin() && overlay->getMAccuracy());
    EXPECT_NE(overlay->getMPin().get(), pin.get());
    EXPECT_EQ(layerOf(overlay->getMPin()), "main-0");
}

// Compass headings turn the heading marker only while the compass parameters leave the camera alone and the
// host allows the marker (through the public map view); the host's switch off, or the compass switched off,
// takes the marker away, and the next heading after switching on again makes it anew.
TEST_F(LocationOverlayTest, TheHeadingMarkerFollowsTheCompassWhenTheCameraDoesNot)
{
    showFloor("main-0");
    feed(locationAt("main-0", 0.0, 3.0));
    EXPECT_TRUE(map.view().getCompassHeadingMarkerVisible()) << "allowed until the host says otherwise";

    const struct
    {
        bool compassParams;
        bool allowed;
        bool marker;
    } cases[] = {{false, true, true}, {true, true, false}, {false, false, false}, {true, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("compassParams ") + (c.compassParams ? "on" : "off") + ", marker " +
                     (c.allowed ? "allowed" : "not allowed"));
        compass->setMEnabled(c.compassParams);
        map.view().setCompassHeadingMarkerVisible(c.allowed);
        EXPECT_EQ(map.view().getCompassHeadingMarkerVisible(), c.allowed);
        post(std::make_shared<ZQRCompassStateSignal>(false));
        ASSERT_FALSE(overlay->getMHeading());
        post(std::make_shared<ZQRCompassDataSignal>(30.0));
        ASSERT_EQ(bool(overlay->getMHeading()), c.marker);
        if (c.marker) {
            EXPECT_NEAR(overlay->getMHeading()->getOrientation().mFirst, 30.0f, 1e-3);
        }
    }

    compass->setMEnabled(false);
    map.view().setCompassHeadingMarkerVisible(true);
    post(std::make_shared<ZQRCompassDataSignal>(30.0));
    const PointRef heading = overlay->getMHeading();
    ASSERT_TRUE(heading);
    EXPECT_FALSE(heading->getLayer()) << "on the map only with the next location";
    post(std::make_shared<ZQRCompassDataSignal>(200.0));
    EXPECT_EQ(overlay->getMHeading().get(), heading.get()) << "each heading turns the same marker";
    EXPECT_NEAR(heading->getOrientation().mFirst, 200.0f, 1e-3);
    feed(locationAt("main-0", 0.0, 3.0));
    EXPECT_EQ(layerOf(heading), "main-0");
    EXPECT_TRUE(standsAt(heading, expectedAt("main-0", 0.0)));

    map.view().setCompassHeadingMarkerVisible(false);
    EXPECT_FALSE(overlay->getMHeading());
    EXPECT_FALSE(heading->getLayer());
}

// The markers wear the theme's accent colours, as the resource manager recolours them.
TEST_F(LocationOverlayTest, TheMarkersWearTheAccentColouredIcons)
{
    showFloor("main-0");
    feed(locationAt("main-0", 0.0, 3.0));
    post(std::make_shared<ZQRCompassDataSignal>(0.0));
    const auto resources = map.component<ZQRResourceManager>();
    const auto theme = map.component<ZQRThemeLoader>();
    ASSERT_TRUE(resources && theme);
    const auto iconOf = [](const PointRef& marker) -> const QxEngine::QxITexture* {
        const QxRefPtr<Qx3DModule::QxMarker> first = marker ? marker->editMarker(0) : nullptr;
        Qx3DModule::QxIconMarker* icon = first ? first->asIconMarker() : nullptr;
        return icon ? icon->getIcon().get() : nullptr;
    };
    const struct
    {
        PointRef marker;
        const char* texture;
        std::optional<platform::Color> foreground;
    } cases[] = {{overlay->getMPin(), ZQRLocationOverlay::mscPinTextureName, theme->colorAccentInverse()},
                 {overlay->getMAccuracy(), ZQRLocationOverlay::mscAccuracyTextureName, theme->colorAccent()},
                 {overlay->getMHeading(), ZQRLocationOverlay::mscHeadingTextureName, theme->colorAccent()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texture);
        ASSERT_TRUE(c.marker && c.foreground);
        ASSERT_TRUE(map.waitUntil([&] { return iconOf(c.marker) != resources->getTextureEmpty().get(); }));
        // Asked again in the same colours, the cached texture comes at once.
        const QxEngine::QxITexture* expected = nullptr;
        resources->getTexture(c.texture, *c.foreground, *theme->colorAccent(), *theme->colorAccentDark(),
                              [&](const ZQRResourceManager::TextureRef& texture) { expected = texture.get(); });
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(iconOf(c.marker), expected);
    }
}

// A location with its accuracy circle on the ground floor, seen from above.
TEST_F(LocationOverlayTest, AFedLocationWithItsCircleOnAFloor)
{
    showFloor("main-0");
    const ZQRLocation location = locationAt("main-0", 0.0, 4.0);
    map.view().updateCamera(ZQRCameraUpdate::cameraUpdateWithBuilderBlock([&](ZQRCameraUpdateBuilder& b) {
        b.setTargets({ZQRCameraTarget(*location.getPosition())});
        b.setPitch(ZQRCameraPitch::cameraPitchWithPitch(-89.0));
        b.setMinAltitude(60.0);
        b.setMaxAltitude(60.0);
    }));
    map.advance(3.0);
    feed(location);
    const auto resources = map.component<ZQRResourceManager>();
    const auto recoloured = [&](const PointRef& marker) {
        const QxRefPtr<Qx3DModule::QxMarker> first = marker ? marker->editMarker(0) : nullptr;
        Qx3DModule::QxIconMarker* icon = first ? first->asIconMarker() : nullptr;
        return icon && icon->getIcon() && icon->getIcon().get() != resources->getTextureEmpty().get();
    };
    ASSERT_TRUE(
        map.waitUntil([&] { return recoloured(overlay->getMPin()) && recoloured(overlay->getMAccuracy()); }));
    // The floors' textures arrive from the loader's threads, sooner when an earlier map of the run left them
    // cached: the picture is taken once two frames half a second apart agree.
    platform::Image frame;
    platform::Image previous;
    for (int attempt = 0; attempt < 40; ++attempt) {
        map.advance(0.5);
        previous = std::move(frame);
        frame = platform::Image();
        ASSERT_TRUE(map.component<ZQRMapLoader>()->getMQxEAGLView()->copyRenderedContent(frame));
        if (attempt > 0 && frame.mPixels == previous.mPixels)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    platform::Image expected;
    platform::readPng(testDataPath("location/location-overlay.png"), expected);
    // The overlay's part of the picture: the floor around the location. The other building's corner, top
    // right, draws differently after some earlier maps of the same run (an engine state that outlives a map,
    // not the overlay's), so it is left out.
    const auto around = [](const platform::Image& image) {
        const int left = image.mWidth / 4, top = image.mHeight / 5;
        platform::Image part(image.mWidth * 3 / 8, image.mHeight / 2, image.mScale);
        for (int y = 0; y < part.mHeight; ++y)
            std::copy_n(&image.mPixels[(std::size_t(top + y) * image.mWidth + left) * 4], part.mWidth * 4,
                        &part.mPixels[std::size_t(y) * part.mWidth * 4]);
        return part;
    };
    ASSERT_EQ(frame.mWidth, expected.mWidth);
    ASSERT_EQ(frame.mHeight, expected.mHeight);
    // As the map pictures: the software rasteriser's rounding moves label edges by a pixel between builds.
    EXPECT_TRUE(matchesPicture(around(frame), around(expected), 8, 0.01, "location-overlay"));
}

} // namespace

// Without the 3D module the engine makes no point: the overlay shows nothing, neither pin nor circle nor
// heading marker, says why in the engine's log once, and goes on hearing locations.
TEST(LocationOverlayWithoutPoints, ShowsNothingAndSaysWhyOnce)
{
    REQUIRE_EGL_DEVICE();
    using Impl = QxApplication::QxApplicationImpl;
    Impl::set3DModuleFactory([](Impl&) { return Impl::ModulePtr<QxI3DModule>(nullptr, [](QxI3DModule*) {}); });
    struct Restore
    {
        ~Restore() { Impl::set3DModuleFactory(nullptr); }
    } restore;
    SampleVenueMap map;
    ASSERT_TRUE(map.load());
    const auto overlay = map.component<ZQRLocationOverlay>();
    ASSERT_TRUE(overlay);
    const auto venue = map.component<ZQRParametersLoader>()->getMVenueLayout();
    const auto utils = map.component<ZQRUtilsController>()->getMPositionUtils();
    ASSERT_TRUE(venue && utils);
    MapModulePoiDao pois(map.component<ZQRMapLoader>()->getMQxApplication());
    const std::shared_ptr<ZQRPoi> shop = pois.get(pois.placeNamed("Pizzeria Napoli"));
    ASSERT_TRUE(shop);
    const QxEngine::QxPosition centre = utils->geoConvertToWGS84(shop->getCenter());

    testing::internal::CaptureStdout();
    for (double accuracy : {5.0, 8.0}) {
        const auto location = std::make_shared<const ZQRLocation>(
            ZQRPosition(centre.mYOrLatitude, centre.mXOrLongitude, 0.0, venue->getSceneForLayerName("main-0")),
            -1.0, accuracy);
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRLocationDataSignal>(location),
                                                               &map.view());
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRCompassDataSignal>(10.0),
                                                               &map.view());
        map.advance(0.1);
    }
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(overlay->getMPin());
    EXPECT_FALSE(overlay->getMAccuracy());
    EXPECT_FALSE(overlay->getMHeading());
    const std::string line = "The location is not shown";
    const size_t first = log.find(line);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "once: " << log;
}
