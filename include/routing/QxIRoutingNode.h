#pragma once

#include "foundation/QxPosition.h"
#include "foundation/QxReferenced.h"

#include <string>

namespace QxRoutingModule {

// Something a route starts or ends at, as the routing solver resolved it: a place (through its node in
// the routing graph) or a position (snapped to the nearest graph node or to a point on a graph edge).
// Made by the solver; a node on an edge is changed by the route computation that uses it.
class QxIRoutingNode : public QxEngine::QxReferenced
{
public:
    ~QxIRoutingNode() override = default;

    // Whether both stand for the same point of the graph.
    virtual bool equals(const QxIRoutingNode& other) const = 0;
    virtual bool isFromPosition() const = 0;
    // The position the caller gave, unchanged.
    virtual const QxEngine::QxPosition& getPosition() const = 0;
    virtual bool hasGraphPosition() const = 0;
    // Where the node lies in the graph (scene system): the graph node's position or the point on the edge.
    virtual const QxEngine::QxPosition& getGraphPosition() const = 0;
    virtual bool isFromPlace() const = 0;
    virtual const std::string& getPlaceID() const = 0;
    // The name of the node's floor; empty when the floors are unknown.
    virtual const std::string& getLayerName() const = 0;
};

} // namespace QxRoutingModule
