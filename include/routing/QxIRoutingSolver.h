#pragma once

#include "foundation/QxReferenced.h"

#include <cstdint>
#include <set>
#include <string>

namespace QxEngine {
class QxPosition;
}

namespace QxRoutingModule {
class QxIRoute;
class QxIRoutingNode;
struct QxIRouteRequestParameters;
} // namespace QxRoutingModule

// How the solver snaps a position to the routing graph.
struct QxRoutingNodeSearchOptions
{
    enum Mode
    {
        // The nearest graph node.
        eNode = 0,
        // The nearest point on an edge, or node.
        eEdgePointOrNode = 1,
        // The nearest node at which a place is reached.
        eAccessNode = 2
    };

    int32_t mMode = eEdgePointOrNode;
    float mMaximumDistance = 200.0f;
    // Empty: the floor is found from the altitude.
    std::string mLayerName;
    // Edges only these modalities may use are not snapped to (edge-point mode).
    std::set<std::string> mExcludedModalities;
};

// Turns route requests into routes over the routing graph, and positions and places into routing nodes.
// Main thread only; one computation at a time.
class QxIRoutingSolver
{
public:
    virtual ~QxIRoutingSolver() = default;

    // Computes when the request carries a callback, which receives the route; answers false in every case.
    virtual bool computeRouteWithCallback(QxRoutingModule::QxIRouteRequestParameters* request) = 0;
    // The route, or null. An origin or last destination on an edge is changed into a plain node.
    virtual QxEngine::QxRefPtr<QxRoutingModule::QxIRoute>
    computeRoute(QxRoutingModule::QxIRouteRequestParameters& request) = 0;
    virtual QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode>
    getRoutingNodeForPosition(const QxEngine::QxPosition& position) = 0;
    virtual QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode>
    getRoutingNodeForPosition(const QxEngine::QxPosition& position, const QxRoutingNodeSearchOptions& options) = 0;
    // Null for a place without a node in the graph.
    virtual QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode>
    getRoutingNodeForPlaceID(const std::string& placeID) = 0;
};
