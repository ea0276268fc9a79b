#pragma once
#include "foundation/QxReferenced.h"
#include "sdk/framework/ZQRSignal.h"

#include <memory>

class ZQRRouteRequest;
class ZQRRouteResult;

namespace QxNavigationModule {
class QxINavigation;
}

// A route was accepted for display: its request (held, not copied), its result and the engine navigation
// made for it. Starts the route screen through the state machine's description.
class ZQRRouteRequestSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRRouteRequestSignal";

    ZQRRouteRequestSignal(std::shared_ptr<ZQRRouteRequest> routeRequest,
                          std::shared_ptr<const ZQRRouteResult> routeResult,
                          QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> navigation);
    ~ZQRRouteRequestSignal() override;

    const std::shared_ptr<ZQRRouteRequest>& getMRouteRequest() const { return mRouteRequest; }
    const std::shared_ptr<const ZQRRouteResult>& getMRouteResult() const { return mRouteResult; }
    const QxEngine::QxRefPtr<QxNavigationModule::QxINavigation>& getMQxNavigation() const { return mQxNavigation; }

private:
    std::shared_ptr<ZQRRouteRequest> mRouteRequest;
    std::shared_ptr<const ZQRRouteResult> mRouteResult;
    QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> mQxNavigation;
};
