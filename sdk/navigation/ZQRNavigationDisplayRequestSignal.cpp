#include "sdk/navigation/ZQRNavigationDisplayRequestSignal.h"

#include "routes/ZQRRouteRequest.h"
#include "routing/QxINavigation.h"

ZQRNavigationDisplayRequestSignal::ZQRNavigationDisplayRequestSignal(
    QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> navigation, uint64_t instructionIndex,
    const ZQRRouteRequest* routeRequest, std::vector<ZQRRouteRequest::Stop> keptDestinations)
    : ZQRSignal(mscClassName), mQxNavigation(std::move(navigation)), mInstructionIndex(instructionIndex),
      mRouteRequest(routeRequest ? std::make_shared<const ZQRRouteRequest>(*routeRequest) : nullptr),
      mKeptDestinations(std::move(keptDestinations))
{}

// Here, where the navigation's class is complete, so that the reference can be given back.
ZQRNavigationDisplayRequestSignal::~ZQRNavigationDisplayRequestSignal() = default;
