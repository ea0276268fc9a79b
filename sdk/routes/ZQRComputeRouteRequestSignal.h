#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <memory>
#include <string>

class ZQRComputeRouteCallback;
class ZQRRouteRequest;

// Asks the route computer ("routeComputer") for a route. The answer, ZQRComputeRouteFinishSignal, carries
// the receiver identifier (the asking component's mID) and the callback back unchanged. Keeps its own copy of
// the request, taken when the signal is made, so later changes to the caller's request do not reach the
// computation.
class ZQRComputeRouteRequestSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRComputeRouteRequestSignal";

    // A null request is kept as none (the computer then finds no origin).
    ZQRComputeRouteRequestSignal(std::string receiverID, const ZQRRouteRequest* routeRequest,
                                 std::shared_ptr<ZQRComputeRouteCallback> callback = nullptr);
    ~ZQRComputeRouteRequestSignal() override;

    const std::string& getMReceiverID() const { return mReceiverID; }
    const std::shared_ptr<const ZQRRouteRequest>& getMRouteRequest() const { return mRouteRequest; }
    const std::shared_ptr<ZQRComputeRouteCallback>& getMCallback() const { return mCallback; }

private:
    std::string mReceiverID;
    std::shared_ptr<const ZQRRouteRequest> mRouteRequest;
    std::shared_ptr<ZQRComputeRouteCallback> mCallback;
};
