// Rerouting on the sample venue, through the public map view and the shipped state machine: the host asks for a
// route and has it shown, then feeds a location off it; the route controller asks the real route computer for
// a new route from there, which the navigation controller shows and the overlay draws.
#include "support/SampleVenueMap.h"
#include "support/SignalLog.h"

#include "camera/ZQRSceneContext.h"
#include "framework/ZQRComputeRouteCallback.h"
#include "framework/ZQRLocation.h"
#include "framework/ZQRPosition.h"
#include "routes/ZQRRouteRequest.h"
#include "routes/ZQRRouteResult.h"
#include "routing/QxINavigation.h"
#include "sdk/navigation/ZQRNavigationController.h"
#include "sdk/navigation/ZQRRouteController.h"
#include "sdk/routes/ZQRRouteRequestSignal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// A route: where its request starts (a place, or a position's latitude) and where it goes.
std::string describeReroute(const ZQRSignal& signal)
{
    const auto* route = dynamic_cast<const ZQRRouteRequestSignal*>(&signal);
    if (!route || !route->getMRouteRequest())
        return {};
    const ZQRRouteRequest& request = *route->getMRouteRequest();
    std::string origin = "none";
    if (const auto& stop = request.getOrigin()) {
        if (const auto* position = std::get_if<ZQRPosition>(&*stop)) {
            char text[48];
            std::snprintf(text, sizeof text, "%.6f,%.6f", position->getLatitude(), position->getLongitude());
            origin = text;
        } else {
            origin = std::get<std::string>(*stop);
        }
    }
    std::string destinations;
    for (const ZQRRouteRequest::Stop& stop : request.getDestinations())
        destinations += (destinations.empty() ? "" : " ") + ZQRRouteRequest::describeStop(stop);
    return "from " + origin + " to " + destinations;
}

} // namespace

// A fix in the ground floor's north-east corridor, some 38 m from the first stretch of the route from main-0.4
// to main-2.7 and on a footpath: the route is computed again from there and shown, a new navigation drawn.
TEST(RerouteOnTheSampleVenue, AFixOffTheRouteGivesANewRouteFromThere)
{
    SampleVenueMap map;
    ASSERT_TRUE(map.load());
    map.advance(1.0);
    SignalLog log(&map.view(), {"RouteRequest", "ComputeRouteRequest", "NavigationOverlayGenerated"},
                  describeReroute);

    auto request = std::make_shared<ZQRRouteRequest>();
    request->setOrigin(std::string("main-0.4"));
    request->addDestination(std::string("main-2.7"));
    auto callback = std::make_shared<ZQRComputeRouteCallback>();
    callback->mComputeRouteDidFinish = [](ZQRMapView&, const std::shared_ptr<const ZQRRouteRequest>&,
                                          const std::shared_ptr<const ZQRRouteResult>&) { return true; };
    map.view().computeRoute(request, callback);
    const auto navigationController = map.component<ZQRNavigationController>();
    const auto routeController = map.component<ZQRRouteController>();
    ASSERT_TRUE(navigationController && routeController);
    ASSERT_TRUE(map.waitUntil(
        [&] { return navigationController->getMNavigationState() == ZQRNavigationController::eDisplayed; }));
    map.advance(1.0);
    EXPECT_EQ(log.take(),
              (std::vector<std::string>{"ComputeRouteRequest", "RouteRequest from main-0.4 to main-2.7",
                                        "NavigationOverlayGenerated"}));
    const QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> first = navigationController->getMQxNavigation();
    ASSERT_TRUE(first);

    const ZQRPosition offTheRoute(46.519239, 6.632692, 0.0, ZQRSceneContext::initWithBuildingID("main", "main-0"));
    map.view().updateLocation(std::make_shared<ZQRLocation>(offTheRoute, -1.0, 5.0));
    ASSERT_TRUE(map.waitUntil([&] {
        return navigationController->getMQxNavigation() && navigationController->getMQxNavigation() != first &&
               navigationController->getMNavigationState() == ZQRNavigationController::eDisplayed;
    })) << "no new route was shown";
    map.advance(1.0);
    EXPECT_GT(routeController->getMDistanceFromRoute(), 25.0);
    EXPECT_EQ(log.take(),
              (std::vector<std::string>{"ComputeRouteRequest", "RouteRequest from 46.519239,6.632692 to main-2.7",
                                        "NavigationOverlayGenerated"}));
    EXPECT_EQ(map.state(), 9);
}
