#pragma once
#include <functional>
#include <memory>
#include <string>

class ZQRMapView;
class ZQRRouteRequest;
class ZQRRouteResult;

// What a host hears of a route it asked for through ZQRComputeRouteInterface. Slots as ZQRLifeCycleListener
// explains: an empty slot is an operation the callback does not have. The request is always the host's own,
// as it sent it; the destinations actually routed, in visiting order, are the result's.
class ZQRComputeRouteCallback
{
public:
    virtual ~ZQRComputeRouteCallback() = default;

    // The route was computed; answer true to have it displayed.
    std::function<bool(ZQRMapView& map, const std::shared_ptr<const ZQRRouteRequest>& request,
                       const std::shared_ptr<const ZQRRouteResult>& result)>
        mComputeRouteDidFinish;
    // No route: `error` begins "Route failed: ".
    std::function<void(ZQRMapView& map, const std::shared_ptr<const ZQRRouteRequest>& request,
                       const std::string& error)>
        mComputeRouteDidFail;
};
