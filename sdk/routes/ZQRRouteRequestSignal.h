#pragma once
#include "foundation/QxReferenced.h"
#include "routes/ZQRRouteRequest.h"
#include "sdk/framework/ZQRSignal.h"

#include <memory>
#include <vector>

class ZQRRouteResult;

namespace QxNavigationModule {
class QxINavigation;
}

// A route was accepted for display: its request (held, not copied), its result and the engine navigation
// made for it. Starts the route screen through the state machine's description.
//
// The request is the asker's own (the host's, as it sent it). The kept destinations are the request's
// routable destinations in request order, the list the engine request was made of: an instruction's
// getDestinationIndex is a position in it, never in the request's own destinations, which may hold more.
class ZQRRouteRequestSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRRouteRequestSignal";

    ZQRRouteRequestSignal(std::shared_ptr<ZQRRouteRequest> routeRequest,
                          std::shared_ptr<const ZQRRouteResult> routeResult,
                          QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> navigation,
                          std::vector<ZQRRouteRequest::Stop> keptDestinations);
    // A route whose destinations were all kept: the request's own destinations (none without a request).
    ZQRRouteRequestSignal(std::shared_ptr<ZQRRouteRequest> routeRequest,
                          std::shared_ptr<const ZQRRouteResult> routeResult,
                          QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> navigation);
    ~ZQRRouteRequestSignal() override;

    const std::shared_ptr<ZQRRouteRequest>& getMRouteRequest() const { return mRouteRequest; }
    const std::shared_ptr<const ZQRRouteResult>& getMRouteResult() const { return mRouteResult; }
    const QxEngine::QxRefPtr<QxNavigationModule::QxINavigation>& getMQxNavigation() const { return mQxNavigation; }
    const std::vector<ZQRRouteRequest::Stop>& getMKeptDestinations() const { return mKeptDestinations; }

private:
    std::shared_ptr<ZQRRouteRequest> mRouteRequest;
    std::shared_ptr<const ZQRRouteResult> mRouteResult;
    QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> mQxNavigation;
    std::vector<ZQRRouteRequest::Stop> mKeptDestinations;
};
