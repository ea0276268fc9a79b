#pragma once
#include "framework/ZQRComputeRouteCallback.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ZQRComputeRouteInterface;
class ZQRRouteRequest;
class ZQRRouteResult;

// Runs several route requests through a compute-route interface and calls back once, when all have
// finished, with the results in the order they arrived (a failed request leaves no entry, so the list can
// be shorter than the requests). Collected routes are never displayed. Made with std::make_shared (it hands
// itself to the interface as callback, and the requests in flight keep it alive); main thread only.
class ZQRRouteResultCollector : public ZQRComputeRouteCallback,
                                public std::enable_shared_from_this<ZQRRouteResultCollector>
{
public:
    using Block = std::function<void(const std::vector<std::shared_ptr<const ZQRRouteResult>>& results)>;

    // The interface is held weakly: once it is gone, start sends nothing and never calls back.
    ZQRRouteResultCollector(std::vector<std::shared_ptr<const ZQRRouteRequest>> routeRequests,
                            const std::shared_ptr<ZQRComputeRouteInterface>& computeRouteInterface, Block block);

    // Sends every request in order. Without requests, the block hears the empty list on a later turn of the
    // main loop, never within this call.
    void start();
    bool haveAllRoutesFinished() const { return mNetRouteCount == 0; }

    const std::vector<std::shared_ptr<const ZQRRouteRequest>>& getRouteRequests() const { return mRouteRequests; }
    const std::vector<std::shared_ptr<const ZQRRouteResult>>& getRouteResults() const { return mRouteResults; }
    int32_t getNetRouteCount() const { return mNetRouteCount; }

private:
    void requestComputeRoute(const std::shared_ptr<const ZQRRouteRequest>& request);
    void routeFinishedInformCallbackIfAllRoutesHaveFinished();

    std::vector<std::shared_ptr<const ZQRRouteRequest>> mRouteRequests;
    std::weak_ptr<ZQRComputeRouteInterface> mComputeRouteInterface;
    std::vector<std::shared_ptr<const ZQRRouteResult>> mRouteResults;
    int32_t mNetRouteCount = 0;
    Block mBlock;
};
