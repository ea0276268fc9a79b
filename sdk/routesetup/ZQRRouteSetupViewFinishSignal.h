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

// The route set-up view's answer to ZQRRouteSetupViewRequestSignal, addressed to that request's receiver
// identifier: the request as it was last sent for computation, the computed route and its engine navigation;
// or, when the user left the editor without a route, nothing but the receiver identifier.
//
// The kept destinations are the routable destinations in request order, the list the engine request was made
// of (an instruction's getDestinationIndex is a position in it); they travel on so that whoever displays the
// route names the right destinations when some were dropped.
class ZQRRouteSetupViewFinishSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRRouteSetupViewFinishSignal";

    // A route; the request is copied (a null one is kept as none).
    ZQRRouteSetupViewFinishSignal(std::string receiverID, const ZQRRouteRequest* routeRequest,
                                  std::shared_ptr<const ZQRRouteResult> routeResult,
                                  QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> navigation,
                                  std::vector<ZQRRouteRequest::Stop> keptDestinations);
    // A route whose destinations were all kept: the request's own destinations.
    ZQRRouteSetupViewFinishSignal(std::string receiverID, const ZQRRouteRequest* routeRequest,
                                  std::shared_ptr<const ZQRRouteResult> routeResult,
                                  QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> navigation);
    // The user left the editor without a route.
    explicit ZQRRouteSetupViewFinishSignal(std::string receiverID);
    ~ZQRRouteSetupViewFinishSignal() override;

    const std::string& getMReceiverID() const { return mReceiverID; }
    const std::shared_ptr<const ZQRRouteRequest>& getMRouteRequest() const { return mRouteRequest; }
    // Null: no route.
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
