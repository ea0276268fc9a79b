/*
 * Sends several route requests with itself as the callback and gathers the successful results for
 * one block. A counter of pending requests rises with each one sent and falls with each answer,
 * and the block runs when it reaches zero. The collector must be owned by a shared_ptr before
 * start, because shared_from_this throws otherwise.
 */
#include "routes/ZQRRouteResultCollector.h"

#include "framework/ZQRComputeRouteInterface.h"
#include "platform/runtime/RunLoop.h"

ZQRRouteResultCollector::ZQRRouteResultCollector(
    std::vector<std::shared_ptr<const ZQRRouteRequest>> routeRequests,
    const std::shared_ptr<ZQRComputeRouteInterface>& computeRouteInterface, Block block)
    : mRouteRequests(std::move(routeRequests)), mComputeRouteInterface(computeRouteInterface),
      mBlock(std::move(block))
{
    // The slots run while a finish signal holds the collector, so `this` is alive whenever they are called.
    mComputeRouteDidFinish = [this](ZQRMapView&, const std::shared_ptr<const ZQRRouteRequest>&,
                                    const std::shared_ptr<const ZQRRouteResult>& result) {
        // Added before the count falls, or the block would miss the last result. Results stand in
        // order of arrival, not of request, and a failed route leaves no entry.
        if (result)
            mRouteResults.push_back(result);
        routeFinishedInformCallbackIfAllRoutesHaveFinished();
        return false;
    };
    mComputeRouteDidFail = [this](ZQRMapView&, const std::shared_ptr<const ZQRRouteRequest>&, const std::string&) {
        routeFinishedInformCallbackIfAllRoutesHaveFinished();
    };
}

void ZQRRouteResultCollector::start()
{
    if (mRouteRequests.empty()) {
        // Posted so that the block runs after start has returned; the captured reference keeps the
        // collector alive until then.
        platform::RunLoop::main().post([self = shared_from_this()] {
            if (self->mBlock)
                self->mBlock(self->mRouteResults);
        });
        return;
    }
    for (const std::shared_ptr<const ZQRRouteRequest>& request : mRouteRequests)
        requestComputeRoute(request);
}

void ZQRRouteResultCollector::requestComputeRoute(const std::shared_ptr<const ZQRRouteRequest>& request)
{
    const std::shared_ptr<ZQRComputeRouteInterface> interface = mComputeRouteInterface.lock();
    if (!interface)
        return;
    // Raised before the request is handed over, so its answer finds it already counted.
    ++mNetRouteCount;
    interface->computeRoute(request, shared_from_this());
}

void ZQRRouteResultCollector::routeFinishedInformCallbackIfAllRoutesHaveFinished()
{
    // Failures count down too: with three requests pending and one failing, the count goes 3, 2,
    // 1, 0 and the block gets two results.
    --mNetRouteCount;
    if (mNetRouteCount == 0 && mBlock)
        mBlock(mRouteResults);
}
