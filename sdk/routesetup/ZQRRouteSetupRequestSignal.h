#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <memory>
#include <string>

class ZQRRouteRequest;

// Asks the route set-up controller ("routeSetupController") for a route: computed at once from the user's last
// location when the request has no origin, else chosen in the route set-up view. The answer,
// ZQRRouteSetupFinishSignal, goes to the receiver identifier (the asking component's id).
//
// Keeps its own copy of the request, taken when the signal is made; the flow may set that copy's origin.
class ZQRRouteSetupRequestSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRRouteSetupRequestSignal";

    // A null request is kept as none (the flow then answers without a route).
    ZQRRouteSetupRequestSignal(std::string receiverID, const ZQRRouteRequest* routeRequest);
    ~ZQRRouteSetupRequestSignal() override;

    const std::string& getMReceiverID() const { return mReceiverID; }
    const std::shared_ptr<ZQRRouteRequest>& getMRouteRequest() const { return mRouteRequest; }

    bool isFor(const std::string& componentID) const { return mReceiverID == componentID; }

private:
    std::string mReceiverID;
    std::shared_ptr<ZQRRouteRequest> mRouteRequest;
};
