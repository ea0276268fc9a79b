#pragma once
#include "sdk/framework/ZQRComponent.h"

#include <memory>
#include <optional>
#include <string>

class ZQRComponentRegistry;
class ZQRComputeRouteFinishSignal;
class ZQRLocation;
class ZQRLocationDataSignal;
class ZQRRouteSetupRequestSignal;
class ZQRRouteSetupViewFinishSignal;

// The route set-up flow ("routeSetupController"), a component without a view. A route set-up request without
// an origin is computed at once from the user's last location, when the host has fed one; otherwise, and when
// that computation fails, the route set-up view is asked to open on the request (with the location as origin
// after a failure). Either way the outcome, a route or nothing, goes back to the requester as
// ZQRRouteSetupFinishSignal.
//
// One set-up at a time: a newer request replaces the requester, and every later answer goes to the newer one.
// The controller asks the route computer and the set-up view under its own id and acts only on answers
// addressed to it. Every signal it posts goes asynchronously with its map view as sender. Main thread only.
class ZQRRouteSetupController : public ZQRComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRRouteSetupController";

    ZQRRouteSetupController(ZQRMapView* mapView, const nlohmann::json& element);
    ~ZQRRouteSetupController() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void handleRouteSetupRequest(const ZQRRouteSetupRequestSignal& signal);
    void handleComputeRouteFinish(const ZQRComputeRouteFinishSignal& signal);
    void handleRouteSetupViewFinish(const ZQRRouteSetupViewFinishSignal& signal);
    void handleLocationData(const ZQRLocationDataSignal& signal);

    // The requester of the set-up in progress; none before the first request.
    const std::optional<std::string>& getMReceiverID() const { return mReceiverID; }
    // The last location with a position the host fed; null before the first.
    const std::shared_ptr<const ZQRLocation>& getMLocation() const { return mLocation; }

private:
    std::optional<std::string> mReceiverID;
    std::shared_ptr<const ZQRLocation> mLocation;
};
