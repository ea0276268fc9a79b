#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <memory>
#include <string>

class ZQRRouteRequest;

// Opens the route set-up view on a request to edit (the state machine's description shows the view on it).
// The view's answer, ZQRRouteSetupViewFinishSignal, goes to the receiver identifier (the asking component's
// id). Keeps its own copy of the request, taken when the signal is made.
class ZQRRouteSetupViewRequestSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRRouteSetupViewRequestSignal";

    // A null request is kept as none.
    ZQRRouteSetupViewRequestSignal(std::string receiverID, const ZQRRouteRequest* routeRequest);
    ~ZQRRouteSetupViewRequestSignal() override;

    const std::string& getMReceiverID() const { return mReceiverID; }
    const std::shared_ptr<const ZQRRouteRequest>& getMRouteRequest() const { return mRouteRequest; }

    bool isFor(const std::string& componentID) const { return mReceiverID == componentID; }

private:
    std::string mReceiverID;
    std::shared_ptr<const ZQRRouteRequest> mRouteRequest;
};
