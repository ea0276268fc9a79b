// Place selection on the sample venue, through the public map view on the real engine: a finger on a shop
// picks it and the selection runs to the place information or to the host; a picked building is offered to
// the host and otherwise explored. Place data come from the stand-in (SelectionFakes.h) over the map
// module's own descriptions of the places.
#include "SelectionFakes.h"

#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "camera/ZQRCameraPitch.h"
#include "camera/ZQRCameraTarget.h"
#include "camera/ZQRCameraUpdate.h"
#include "camera/ZQRCameraUpdateBuilder.h"
#include "foundation/QxPositionToolbox.h"
#include "framework/ZQRBuildingListener.h"
#include "framework/ZQRPlaceListener.h"
#include "map/QxIMapModule.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxICamera.h"
#include "scene/QxIViewPoint.h"
#include "scene/QxLayerManager.h"
#include "sdk/camera/ZQRExploreRequestSignal.h"
#include "sdk/loading/ZQREAGLView.h"
#include "sdk/loading/ZQRMapLoader.h"
#include "sdk/places/ZQRDidSelectBuildingSignal.h"
#include "sdk/places/ZQRDidSelectPlaceSignal.h"
#include "sdk/places/ZQRPlaceInfoSignal.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRUtilsController.h"
#include "sdk/selection/ZQREnginePlaceListener.h"
#include "sdk/selection/ZQRPlaceSelectedDispatcher.h"

#include "support/SampleVenueMap.h"
#include "support/SignalLog.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using Strings = std::vector<std::string>;

namespace {

// The sample venue loaded with the place data stand-in, whose POIs are the map module's.
class SelectionVenue
{
public:
    SelectionVenue() : mTable(std::make_shared<PlaceTable>()), mStandIn(mTable)
    {
        mTable->mPoiDao =
            std::make_shared<FunctionPoiDao>([this](const std::string& id) -> std::shared_ptr<ZQRPoi> {
                QxMapModule::QxPOIDescriptor descriptor;
                QxIMapModule* module = mapModule();
                if (!module || !module->getPOIDescriptor(id, descriptor))
                    return nullptr;
                return std::make_shared<ZQRPoi>(descriptor);
            });
        mMap = std::make_unique<SampleVenueMap>();
    }

    SampleVenueMap& map() { return *mMap; }
    PlaceTable& table() { return *mTable; }
    QxIMapModule* mapModule() const
    {
        const auto loader = mMap ? mMap->component<ZQRMapLoader>() : nullptr;
        return loader && loader->getMQxApplication() ? loader->getMQxApplication()->getMapModule() : nullptr;
    }
    // A place of the layer whose name is `name`; "" when there is none.
    std::string placeNamed(const std::string& name) const
    {
        std::map<std::string, std::string> names;
        mapModule()->getPOINames(names);
        for (const auto& [id, placeName] : names)
            if (placeName == name)
                return id;
        return "";
    }
    // Frames the place from straight above through the public camera update, which explores its floor
    // (the layer manager shows that floor, the building manager lifts the others away), lets the move and
    // the floor fades finish, and answers the window point over the place's centre once the engine picks
    // ground there.
    bool lookDownOn(const std::string& placeID, const QxMapModule::QxPOIDescriptor& poi, platform::Point& point)
    {
        mMap->view().updateCamera(ZQRCameraUpdate::cameraUpdateWithBuilderBlock([&](ZQRCameraUpdateBuilder& b) {
            b.setTargets({ZQRCameraTarget(placeID)});
            b.setPitch(ZQRCameraPitch::cameraPitchWithPitch(-90.0));
        }));
        mMap->advance(3.0);
        const auto utils = mMap->component<ZQRUtilsController>();
        const std::shared_ptr<ZQRPositionUtils> positionUtils = utils ? utils->getMPositionUtils() : nullptr;
        if (!positionUtils)
            return false;
        const QxEngine::QxPositionToolbox& toolbox = *positionUtils->getMQxPositionToolbox();
        QxEngine::QxPosition centre = poi.mCenter;
        toolbox.convert(centre, toolbox.getSceneSRS());
        double x = 0.0, y = 0.0;
        mMap->engine()->getLayoutManager()->worldToScreen(centre, &x, &y, nullptr);
        if (!(x > 0.05 && x < 0.95 && y > 0.05 && y < 0.95))
            return false;
        const auto engineView = mMap->component<ZQRMapLoader>()->getMQxEAGLView();
        // The pick takes the view ray's convention: y downward.
        if (!mMap->waitUntil([&] {
                engineView->requestRendering();
                QxEngine::QxPosition picked;
                return positionUtils->pickGeographicPointWithX(x, 1.0 - y, picked);
            }))
            return false;
        const platform::Size& size = engineView->getBounds().size;
        point = engineView->convertPointToView({size.width * x, size.height * (1.0 - y)}, nullptr);
        return true;
    }
    // A tap, and time for the engine to tell it from the first half of a double tap.
    void tap(const platform::Point& point)
    {
        mMap->window().sendTouch(platform::Window::TouchPhase::eBegan, point);
        mMap->window().sendTouch(platform::Window::TouchPhase::eEnded, point);
        mMap->advance(0.5);
    }

private:
    std::shared_ptr<PlaceTable> mTable;
    PlaceDataSourceStandIn mStandIn;
    std::unique_ptr<SampleVenueMap> mMap;
};

const Strings mscPathSignals = {"DidSelectPlace", "DidSelectBuilding", "PlaceConsumedMapRequest", "PlaceInfo",
                                "ExploreRequest"};

std::string describe(const ZQRSignal& signal)
{
    if (const auto* s = dynamic_cast<const ZQRDidSelectPlaceSignal*>(&signal))
        return s->getPlaceID() + (s->getPosition() ? " with a position" : " without a position");
    if (const auto* s = dynamic_cast<const ZQRDidSelectBuildingSignal*>(&signal))
        return s->getBuildingID();
    if (const auto* s = dynamic_cast<const ZQRPlaceInfoSignal*>(&signal))
        return s->getMPlaceID();
    return "";
}

} // namespace

TEST(SelectionOnTheSampleVenue, AFingerOnAShopSelectsItForTheHostOrThePlaceInformation)
{
    SelectionVenue venue;
    SampleVenueMap& map = venue.map();
    ASSERT_TRUE(map.load());
    const std::string shop = venue.placeNamed("Urban Style");
    ASSERT_FALSE(shop.empty());
    QxMapModule::QxPOIDescriptor poi;
    ASSERT_TRUE(venue.mapModule()->getPOIDescriptor(shop, poi));
    venue.table().mPlaces[shop] = makePlace(shop, "Urban Style");
    platform::Point point;
    ASSERT_TRUE(venue.lookDownOn(shop, poi, point)) << "the shop is drawn under the camera";
    // The engine's listener is registered once the map is loaded, and only once.
    const auto dispatcher = map.component<ZQRPlaceSelectedDispatcher>();
    ASSERT_NE(dispatcher, nullptr);
    ASSERT_NE(dispatcher->getMPlaceListener(), nullptr);
    SignalLog log(&map.view(), mscPathSignals, describe);

    // The host declines: the place information opens, and the state machine enters it.
    Strings heard;
    auto listener = std::make_shared<ZQRPlaceListener>();
    bool consume = false;
    listener->mMapDidSelectPlace = [&](ZQRMapView&, const std::string& id, const ZQRPosition* position) {
        heard.push_back(id + (position ? " with a position" : " without a position"));
        return consume;
    };
    map.view().setPlaceListener(listener);
    venue.tap(point);
    ASSERT_TRUE(map.waitForState(6));
    EXPECT_EQ(log.take(), (Strings{"DidSelectPlace " + shop + " with a position", "PlaceInfo " + shop}));
    EXPECT_EQ(heard, Strings{shop + " with a position"});

    // Back to the map (the place information covers the shop), then the host consumes: the map stays,
    // without the place information.
    map.view().setFocusOnMap();
    ASSERT_TRUE(map.waitForState(5));
    heard.clear();
    consume = true;
    venue.tap(point);
    ASSERT_TRUE(
        map.waitUntil([&] { return !log.lines().empty() && log.lines().back() == "PlaceConsumedMapRequest"; }));
    EXPECT_EQ(log.take(), (Strings{"DidSelectPlace " + shop + " with a position", "PlaceConsumedMapRequest"}));
    EXPECT_EQ(heard, Strings{shop + " with a position"});
    EXPECT_EQ(map.state(), 5);

    // showPlaceInfo of an id that the place data do not hold stops after its selection.
    map.view().showPlaceInfo("no-such-place");
    map.advance(0.1);
    EXPECT_EQ(log.take(), Strings{"DidSelectPlace no-such-place without a position"});
    EXPECT_EQ(map.state(), 5);
}

// The map module calls its place listeners with the building's id when a building is picked (here called as
// the module calls it): the host hears it and, unless it takes it, the building is explored; no place
// information opens and the place listener is not asked.
TEST(SelectionOnTheSampleVenue, APickedBuildingIsOfferedToTheHostAndExplored)
{
    SelectionVenue venue;
    SampleVenueMap& map = venue.map();
    ASSERT_TRUE(map.load());
    QxMapModule::QxPOIDescriptor poi;
    ASSERT_TRUE(venue.mapModule()->getPOIDescriptor("main", poi));
    venue.table().mPlaces["main"] = makePlace("main", "Lakeside Centre");
    ZQREnginePlaceListener* engineListener = map.component<ZQRPlaceSelectedDispatcher>()->getMPlaceListener();
    ASSERT_NE(engineListener, nullptr);
    SignalLog log(&map.view(), mscPathSignals, describe);
    Strings heard;
    auto places = std::make_shared<ZQRPlaceListener>();
    places->mMapDidSelectPlace = [&](ZQRMapView&, const std::string& id, const ZQRPosition*) {
        heard.push_back("place " + id);
        return false;
    };
    auto buildings = std::make_shared<ZQRBuildingListener>();
    bool consume = false;
    buildings->mMapDidSelectBuilding = [&](ZQRMapView&, const std::string& id, const ZQRPosition* position) {
        heard.push_back("building " + id + (position ? " with a position" : " without a position"));
        return consume;
    };
    map.view().setPlaceListener(places);
    map.view().setBuildingListener(buildings);
    map.advance(0.1);
    // What camera control asked for while the map settled is not this test's.
    log.take();
    QxApplication::QxIApplication& application = *map.component<ZQRMapLoader>()->getMQxApplication();

    engineListener->notifyPlaceSelected(application, "main", poi.mCenter);
    map.advance(0.1);
    EXPECT_EQ(log.take(), (Strings{"DidSelectBuilding main", "ExploreRequest"}));
    consume = true;
    engineListener->notifyPlaceSelected(application, "main", poi.mCenter);
    map.advance(0.1);
    EXPECT_EQ(log.take(), Strings{"DidSelectBuilding main"});
    EXPECT_EQ(heard, (Strings{"building main with a position", "building main with a position"}));

    // An id without a POI posts nothing.
    engineListener->notifyPlaceSelected(application, "no-such-place", poi.mCenter);
    map.advance(0.1);
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(map.state(), 5);
}
