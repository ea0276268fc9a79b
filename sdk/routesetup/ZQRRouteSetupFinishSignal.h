#pragma once
#include "foundation/QxReferenced.h"
#include "routes/ZQRRouteRequest.h"
#include "sdk/framework/ZQRSignal.h"

#include <memory>
#include <string>
#include <vector>

class ZQRRouteResult;

namespace QxNavigationModule {
class QxINavigation;
}

// The route set-up controller's answer to ZQRRouteSetupRequestSignal, addressed to that request's receiver
// identifier: the request as it was sent for computation (with the origin the flow gave it), the computed
// route, its engine navigation and the kept destinations (as in ZQRRouteSetupViewFinishSignal, ready for
// ZQRRouteRequestSignal). A missing result means no route was set up; the other fields are then empty too
// unless the editor handed them back.
class ZQRRouteSetupFinishSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRRouteSetupFinishSignal";

    // The request is copied (a null one is kept as none).
    ZQRRouteSetupFinishSignal(std::string receiverID, const ZQRRouteRequest* routeRequest,
                              std::shared_ptr<const ZQRRouteResult> routeResult,
                              QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> navigation,
                              std::vector<ZQRRouteRequest::Stop> keptDestinations);
    // A route whose destinations were all kept (the request's own destinations), or no route.
    ZQRRouteSetupFinishSignal(std::string receiverID, const ZQRRouteRequest* routeRequest,
                              std::shared_ptr<const ZQRRouteResult> routeResult,
                              QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> navigation);
    ~ZQRRouteSetupFinishSignal() override;

    const std::string& getMReceiverID() const { return mReceiverID; }
    const std::shared_ptr<const ZQRRouteRequest>& getMRouteRequest() const { return mRouteRequest; }
    // Null: no route was set up.
    const std::shared_ptr<const ZQRRouteResult>& getMRouteResult() const { return mRouteResult; }
    const QxEngine::QxRefPtr<QxNavigationModule::QxINavigation>& getMQxNavigation() const { return mQxNavigation; }
    const std::vector<ZQRRouteRequest::Stop>& getMKeptDestinations() const { return mKeptDestinations; }

    bool isFor(const std::string& componentID) const { return mReceiverID == componentID; }

private:
    std::string mReceiverID;
    std::shared_ptr<const ZQRRouteRequest> mRouteRequest;
    std::shared_ptr<const ZQRRouteResult> mRouteResult;
    QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> mQxNavigation;
    std::vector<ZQRRouteRequest::Stop> mKeptDestinations;
};
