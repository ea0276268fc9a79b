#pragma once
#include "foundation/QxReferenced.h"
#include "routes/ZQRRouteRequest.h"
#include "sdk/framework/ZQRSignal.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace QxNavigationModule {
class QxINavigation;
}

// Asks the navigation's components to build their parts of the display of this navigation: posted by the
// navigation controller when a route is to be shown. The instruction source answers with
// ZQRInstructionsGeneratedSignal, the overlay with ZQRNavigationOverlayGeneratedSignal. Keeps its own copy of
// the route request, taken when the signal is made, and the kept destinations of the route (its request's
// routable destinations in request order): an instruction's getDestinationIndex counts in them, never in the
// request's own destinations.
class ZQRNavigationDisplayRequestSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRNavigationDisplayRequestSignal";

    // A null request is kept as none.
    ZQRNavigationDisplayRequestSignal(QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> navigation,
                                      uint64_t instructionIndex, const ZQRRouteRequest* routeRequest,
                                      std::vector<ZQRRouteRequest::Stop> keptDestinations = {});
    ~ZQRNavigationDisplayRequestSignal() override;

    const QxEngine::QxRefPtr<QxNavigationModule::QxINavigation>& getMQxNavigation() const { return mQxNavigation; }
    // The instruction to show first.
    uint64_t getMInstructionIndex() const { return mInstructionIndex; }
    // Null when the route came without a request.
    const std::shared_ptr<const ZQRRouteRequest>& getMRouteRequest() const { return mRouteRequest; }
    const std::vector<ZQRRouteRequest::Stop>& getMKeptDestinations() const { return mKeptDestinations; }

private:
    QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> mQxNavigation;
    uint64_t mInstructionIndex;
    std::shared_ptr<const ZQRRouteRequest> mRouteRequest;
    std::vector<ZQRRouteRequest::Stop> mKeptDestinations;
};
