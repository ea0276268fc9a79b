/*
 * Bundles an accepted route for its listeners, sharing the request, result and navigation with the
 * sender but owning its list of kept destinations. The shorter constructor delegates to the full
 * one.
 */
#include "sdk/routes/ZQRRouteRequestSignal.h"

#include "routing/QxINavigation.h"

ZQRRouteRequestSignal::ZQRRouteRequestSignal(std::shared_ptr<ZQRRouteRequest> routeRequest,
                                             std::shared_ptr<const ZQRRouteResult> routeResult,
                                             QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> navigation,
                                             std::vector<ZQRRouteRequest::Stop> keptDestinations)
    : ZQRSignal(mscClassName), mRouteRequest(std::move(routeRequest)), mRouteResult(std::move(routeResult)),
      mQxNavigation(std::move(navigation)), mKeptDestinations(std::move(keptDestinations))
{}

// The request is passed on as a copy, not moved: the last argument still reads it, and the order
// in which arguments are evaluated is not fixed, so a move could leave it null for that read.
ZQRRouteRequestSignal::ZQRRouteRequestSignal(std::shared_ptr<ZQRRouteRequest> routeRequest,
                                             std::shared_ptr<const ZQRRouteResult> routeResult,
                                             QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> navigation)
    : ZQRRouteRequestSignal(routeRequest, std::move(routeResult), std::move(navigation),
                            routeRequest ? routeRequest->getDestinations() : std::vector<ZQRRouteRequest::Stop>())
{}

// Here, where the navigation's class is complete, so that the reference can be given back.
ZQRRouteRequestSignal::~ZQRRouteRequestSignal() = default;
