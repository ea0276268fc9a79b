#pragma once
#include "foundation/QxReferenced.h"
#include "sdk/framework/ZQRSignal.h"

#include <cstdint>
#include <memory>

class ZQRRouteRequest;

namespace QxNavigationModule {
class QxINavigation;
}

// Asks the navigation's components to build their parts of the display of this navigation: posted by the
// navigation controller when a route is to be shown. The instruction source answers with
// ZQRInstructionsGeneratedSignal, the overlay with ZQRNavigationOverlayGeneratedSignal. Keeps its own copy of
// the route request, taken when the signal is made.
class ZQRNavigationDisplayRequestSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRNavigationDisplayRequestSignal";

    // A null request is kept as none.
    ZQRNavigationDisplayRequestSignal(QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> navigation,
                                      uint64_t instructionIndex, const ZQRRouteRequest* routeRequest);
    ~ZQRNavigationDisplayRequestSignal() override;

    const QxEngine::QxRefPtr<QxNavigationModule::QxINavigation>& getMQxNavigation() const { return mQxNavigation; }
    // The instruction to show first.
    uint64_t getMInstructionIndex() const { return mInstructionIndex; }
    // Null when the route came without a request.
    const std::shared_ptr<const ZQRRouteRequest>& getMRouteRequest() const { return mRouteRequest; }

private:
    QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> mQxNavigation;
    uint64_t mInstructionIndex;
    std::shared_ptr<const ZQRRouteRequest> mRouteRequest;
};
