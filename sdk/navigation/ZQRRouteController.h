#pragma once
#include "foundation/QxReferenced.h"
#include "routes/ZQRRouteRequest.h"
#include "sdk/framework/ZQRComponent.h"

#include <cstdint>
#include <memory>
#include <vector>

class QxIRoutingModule;
class QxIRoutingSolver;
class ZQRAppParams;
class ZQRComponentRegistry;
class ZQRComputeRouteFinishSignal;
class ZQRInstructionSignal;
class ZQRLocation;
class ZQRLocationDataSignal;
class ZQRMapLoadedSignal;
class ZQRMapRequestSignal;
class ZQRNavigationDisplayRequestSignal;
class ZQRParametersLoadedSignal;
class ZQRPositionUtils;
class ZQRPositionUtilsReadySignal;
class ZQRRouteRequestSignal;
class ZQRRouteResult;
class ZQRStateSignal;
class ZQRVenueLayout;

namespace QxNavigationModule {
class QxINavigation;
}

// Keeps the displayed route and finds a new one when the user leaves it ("routeController"). It follows the
// user's locations; in the route state, once the user is farther from the route than the routing parameters'
// "recomputeWhenLostDistance" (and than the location's own accuracy) and a routable point is clearly closer
// than the route, it asks the route computer for a route from where the user is to the destinations not yet
// reached, and shows the answer with a ZQRRouteRequestSignal, which the navigation controller turns into a new
// display.
//
// The recomputation is built on a copy of the displayed request: the displayed one changes only when a new
// route is shown, so a failed recomputation leaves the request and the reached destinations as they were and
// the next try still goes to the stops never visited. Reached destinations are counted in the displayed
// route's kept destinations (the list an instruction's getDestinationIndex counts in), through its waypoint
// instructions up to the current one. At most one recomputation is in flight: none is asked while a route is
// on its way, until its display is requested or the computation fails. Main thread only; a failure is silent.
class ZQRRouteController : public ZQRComponent, public std::enable_shared_from_this<ZQRRouteController>
{
public:
    static constexpr std::string_view mscClassName = "ZQRRouteController";
    // The state machine's route state.
    static constexpr int64_t mscRouteState = 9;
    // How far from the user a routable point is searched, in metres.
    static constexpr float mscMaximumNodeDistance = 200.0f;
    // A routable point counts as better when it is closer than this share of the distance from the route.
    static constexpr double mscBetterRouteRatio = 0.8;
    // The waypoint maneuver (a destination reached on the way).
    static constexpr int32_t mscWaypointManeuver = 16;

    ZQRRouteController(ZQRMapView* mapView, const nlohmann::json& element);
    ~ZQRRouteController() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void handleMapLoaded(const ZQRMapLoadedSignal& signal);
    void handleParametersLoaded(const ZQRParametersLoadedSignal& signal);
    void handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal);
    void handleState(const ZQRStateSignal& signal);
    void handleRouteRequest(const ZQRRouteRequestSignal& signal);
    void handleNavigationDisplayRequest(const ZQRNavigationDisplayRequestSignal& signal);
    void handleMapRequest(const ZQRMapRequestSignal& signal);
    void handleLocationData(const ZQRLocationDataSignal& signal);
    void handleInstruction(const ZQRInstructionSignal& signal);
    void handleComputeRouteFinish(const ZQRComputeRouteFinishSignal& signal);

    // Asks for a new route when a request and a navigation are held, no route is on its way and
    // shouldRecomputeRoute says so.
    void ifLostRequestRecomputeRoute();
    // In the route state, lost, and a better route available (tested in that order).
    bool shouldRecomputeRoute() const;
    // Farther from the route than the lost distance and than the location's accuracy; never when the lost
    // distance is 0.
    bool isLost() const;
    // A routable point near the user (on the location's floor, within 200 m) is closer than 80 % of the
    // distance from the route.
    bool isBetterRouteAvailable() const;
    // Asks the route computer for a route from the current location to the destinations not yet reached.
    void requestRecomputeRoute();

    const std::shared_ptr<const ZQRRouteRequest>& getMRouteRequest() const { return mRouteRequest; }
    const std::shared_ptr<const ZQRRouteResult>& getMRouteResult() const { return mRouteResult; }
    const QxEngine::QxRefPtr<QxNavigationModule::QxINavigation>& getMQxNavigation() const { return mQxNavigation; }
    const std::vector<ZQRRouteRequest::Stop>& getMKeptDestinations() const { return mKeptDestinations; }
    const std::shared_ptr<const ZQRLocation>& getMCurrentLocation() const { return mCurrentLocation; }
    double getMDistanceFromRoute() const { return mDistanceFromRoute; }
    bool getMIsWaitingForNavigation() const { return mIsWaitingForNavigation; }
    bool getMIsRecomputeRouteForStateEnabled() const { return mIsRecomputeRouteForStateEnabled; }
    // Positions in the kept destinations.
    const std::vector<uint64_t>& getMPassedDestinationIndices() const { return mPassedDestinationIndices; }

private:
    std::shared_ptr<const ZQRRouteRequest> mRouteRequest;
    std::shared_ptr<const ZQRRouteResult> mRouteResult;
    QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> mQxNavigation;
    std::vector<ZQRRouteRequest::Stop> mKeptDestinations;
    QxIRoutingModule* mQxRoutingModule = nullptr;
    QxIRoutingSolver* mQxRoutingSolver = nullptr;
    std::weak_ptr<ZQRAppParams> mAppParams;
    std::weak_ptr<ZQRVenueLayout> mVenueLayout;
    std::weak_ptr<ZQRPositionUtils> mPositionUtils;
    std::shared_ptr<const ZQRLocation> mCurrentLocation;
    double mDistanceFromRoute = 0.0;
    bool mIsWaitingForNavigation = true;
    bool mIsRecomputeRouteForStateEnabled = false;
    // A recomputation was asked and the displayed route not left since: only then is its answer shown.
    bool mIsRecomputing = false;
    std::vector<uint64_t> mPassedDestinationIndices;
};
