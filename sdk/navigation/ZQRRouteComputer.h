#pragma once
#include "foundation/QxReferenced.h"
#include "routes/ZQRRouteRequest.h"
#include "sdk/framework/ZQRComponent.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

class QxINavigationModule;
class QxIRoutingModule;
class QxIRoutingSolver;
class ZQRAppParams;
class ZQRComponentRegistry;
class ZQRComputeRouteCallback;
class ZQRComputeRouteRequestSignal;
class ZQRMapLoadedSignal;
class ZQRParametersLoadedSignal;
class ZQRPlaceDao;
class ZQRPlaceDataLoadedSignal;
class ZQRPoiDao;
class ZQRPositionUtils;
class ZQRPositionUtilsReadySignal;
class ZQRVenueLayout;

namespace QxNavigationModule {
class QxINavigation;
}
namespace QxRoutingModule {
class QxIRoute;
class QxIRoutingNode;
} // namespace QxRoutingModule

// Answers route requests ("routeComputer"): resolves the origin and the destinations to routing nodes,
// asks the engine's solver for a route and the navigation module for its navigation, and answers with a
// ZQRComputeRouteFinishSignal to the asker: the original request, the corrected one (routable destinations
// only, in visiting order), the kept destinations (routable ones in request order: the engine request's
// list, which instructions' destination indexes count in), and a result with one segment per instruction;
// or a failure text beginning "Route failed: ".
//
// Requests are served one per turn of the main loop, in the order their signals arrived; a search holds the
// main thread for its duration. A destination is kept only when it both passes routable() and gets a node
// from the lookup the request uses (node-only for all but the last, or for all under the optimal order), so
// the nodes and the kept destinations always stay in step. Main thread only; nothing is logged or thrown.
class ZQRRouteComputer : public ZQRComponent, public std::enable_shared_from_this<ZQRRouteComputer>
{
public:
    static constexpr std::string_view mscClassName = "ZQRRouteComputer";
    // How far from a position the graph is searched, in metres.
    static constexpr float mscMaximumNodeDistance = 200.0f;

    // Calls load().
    ZQRRouteComputer(ZQRMapView* mapView, const nlohmann::json& element);
    ~ZQRRouteComputer() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void load() {}

    void handleMapLoaded(const ZQRMapLoadedSignal& signal);
    void handleParametersLoaded(const ZQRParametersLoadedSignal& signal);
    void handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal);
    void handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal);
    // Queues the request; served on a later turn of the main loop, one per turn, in arrival order.
    void handleComputeRouteRequest(const ZQRComputeRouteRequestSignal& signal);

    // Computes at once and posts the finish signal.
    void requestRoute(const std::string& receiverID, const std::shared_ptr<const ZQRRouteRequest>& routeRequest,
                      const std::shared_ptr<ZQRComputeRouteCallback>& callback);

    // Whether the place (known to the place store and reachable on the graph) or the position can be an
    // origin or destination.
    bool routable(const std::optional<ZQRRouteRequest::Stop>& value) const;
    bool routablePlace(const std::string& placeID) const;
    bool routablePosition(const ZQRPosition& position) const;
    // The routing node of a place or position; `onEdge` allows a point on an edge. Null when none.
    QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode> routingNode(const ZQRRouteRequest::Stop& value,
                                                                    bool onEdge) const;
    QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode> routingNodeForPlaceID(const std::string& placeID,
                                                                              bool onEdge) const;
    QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode> routingNodeForPosition(const ZQRPosition& position,
                                                                               bool onEdge) const;
    // The graph's place table alone; null without a solver.
    QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode> getRoutingNodeForPlaceId(const std::string& placeID) const;
    // Null when a module is missing or gives none.
    QxEngine::QxRefPtr<QxNavigationModule::QxINavigation>
    computeNavigation(const QxEngine::QxRefPtr<QxRoutingModule::QxIRoute>& route) const;

    // The routing graph's names, in the module's order; empty before a routing module is known.
    std::vector<std::string> getModalities() const;
    std::vector<std::string> getAttributes() const;
    // Replace the lists every later request leaves out.
    void setExcludedModalities(const std::vector<std::string>& modalities) { mExcludedModalities = modalities; }
    void setExcludedAttributes(const std::vector<std::string>& attributes) { mExcludedAttributes = attributes; }
    const std::vector<std::string>& getMExcludedModalities() const { return mExcludedModalities; }
    const std::vector<std::string>& getMExcludedAttributes() const { return mExcludedAttributes; }

    QxIRoutingSolver* getMQxRoutingSolver() const { return mQxRoutingSolver; }

private:
    struct PendingRequest
    {
        std::string mReceiverID;
        std::shared_ptr<const ZQRRouteRequest> mRouteRequest;
        std::shared_ptr<ZQRComputeRouteCallback> mCallback;
    };

    void postServeNextRequest();
    void notifyRouteComputed(const std::string& receiverID, const std::shared_ptr<const ZQRRouteRequest>& original,
                             ZQRRouteRequest corrected, const QxEngine::QxRefPtr<QxRoutingModule::QxIRoute>& route,
                             const std::shared_ptr<ZQRComputeRouteCallback>& callback);
    void postComputeRouteFinishWithSuccess(const std::string& receiverID,
                                           const std::shared_ptr<const ZQRRouteRequest>& original,
                                           const ZQRRouteRequest& corrected,
                                           const std::vector<ZQRRouteRequest::Stop>& keptDestinations,
                                           const QxEngine::QxRefPtr<QxRoutingModule::QxIRoute>& route,
                                           const std::shared_ptr<ZQRComputeRouteCallback>& callback);
    void postComputeRouteFinishWithError(const std::string& receiverID,
                                         const std::shared_ptr<const ZQRRouteRequest>& original,
                                         const std::shared_ptr<ZQRComputeRouteCallback>& callback,
                                         const std::string& error);

    QxIRoutingSolver* mQxRoutingSolver = nullptr;
    QxIRoutingModule* mQxRoutingModule = nullptr;
    QxINavigationModule* mQxNavigationModule = nullptr;
    std::weak_ptr<ZQRAppParams> mAppParams;
    std::weak_ptr<ZQRVenueLayout> mVenueLayout;
    std::weak_ptr<ZQRPlaceDao> mPlaceDao;
    std::weak_ptr<ZQRPoiDao> mPoiDao;
    std::shared_ptr<ZQRPositionUtils> mPositionUtils;
    std::vector<std::string> mExcludedModalities;
    std::vector<std::string> mExcludedAttributes;
    std::deque<PendingRequest> mPendingRequests;
};
