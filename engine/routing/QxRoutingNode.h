#pragma once

#include "routing/QxIRoutingNode.h"

#include <cstdint>
#include <set>
#include <string>

// A routing node as the solver makes it: from a place (through the place's virtual graph node) or from a
// position (snapped to a graph node or to a point on an edge). A node on an edge is turned into a plain
// node by the route computation that uses it: its index becomes the temporary slot it had there.
class QxRoutingNode : public QxRoutingModule::QxIRoutingNode
{
public:
    // Made from a place (or from a position when fromPlace is false); every other flag clear.
    explicit QxRoutingNode(bool fromPlace) : mFromPlace(fromPlace), mFromPosition(!fromPlace) {}

    // By kind: a place's node by place ID, a node on an edge by its point (within 1e-6 on each axis), a
    // node at a graph node by the node's index. Nodes of different kinds are never equal.
    bool equals(const QxRoutingModule::QxIRoutingNode& other) const override;
    bool isFromPosition() const override { return mFromPosition; }
    const QxEngine::QxPosition& getPosition() const override { return mPosition; }
    bool hasGraphPosition() const override { return mHasGraphPosition; }
    const QxEngine::QxPosition& getGraphPosition() const override { return mGraphPosition; }
    bool isFromPlace() const override { return mFromPlace; }
    const std::string& getPlaceID() const override { return mPlaceID; }
    const std::string& getLayerName() const override { return mLayerName; }

    bool mOnEdge = false;
    bool mFromPlace = false;
    bool mFromPosition = false;
    bool mHasGraphPosition = false;
    std::string mPlaceID;
    uint32_t mNodeIndex = 0;
    uint32_t mEdgeID = 0;
    // Scene coordinates of the point the node stands for.
    float mX = 0.0f, mY = 0.0f, mZ = 0.0f;
    int32_t mFloorID = 0;
    std::string mLayerName;
    // Along the edge from its source (on an edge).
    float mT = 0.0f;
    // The foot of the point on the edge (on an edge).
    float mProjectedX = 0.0f, mProjectedY = 0.0f, mProjectedZ = 0.0f;
    QxEngine::QxPosition mGraphPosition;
    QxEngine::QxPosition mPosition;
    // Uses of these modalities are not copied when the point is linked into the graph.
    std::set<int32_t> mExcludedModalityIDs;
};
