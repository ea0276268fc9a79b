#pragma once

#include "QxVenueDescription.h"

#include <cstdint>
#include <string>
#include <vector>

// The walkable network of a venue, derived from its footpaths and connectors, as the map database's routing
// tables hold it (QxVenueDatabaseWriter writes it):
// - per floor, the footpath lines are cut where they cross, touch or share a point: every point where lines
//   meet is one node, and each piece between two nodes an edge both ways, walked;
// - each place (QxVenueDescription::Room::isPlace) gets a "virtual" node at its point, which routes may
//   start or end at but never pass through (the solver counts no length on its edges), joined both ways to
//   an ordinary node at the same point for each way out of the place, from which the way is walked: through
//   each door (an area of kind door crossing the place's outline) when it has doors, to a node at the door's
//   centre and on to an "access" node at the nearest point of the footpaths reachable from there; without
//   doors, straight to an "access" node at the nearest point of the footpaths reachable from its point.
//   Reachable means without crossing a wall (an area of kind wall) other than where a door lies; when walls
//   hide every point, the nearest. An access node is the place's own and cuts the footpath there. Stairs
//   and lifts are also reached at the landings inside them of connectors of their kind, which become
//   access nodes too. The virtual node and the access nodes are linked to the place;
// - each connector stop gets a node at its point, joined both ways to the nearest point of its floor's
//   footpaths (the same node when the stop lies on a footpath, and one node for the stops of one floor at
//   one point); stairs, escalators and lifts join the stops
//   (QxVenueDescription::Connector) with edges of their modality and their attribute, so that a route can
//   avoid them, and a connector with an id also gives its edges that id as an attribute, naming the
//   transition;
// - a node where three footpath edges or more meet is an "intersection".
// Lengths are 3D distances between the nodes, which stand at their floor's elevation; times follow from
// the modality's speed. A floor without footpaths gets no nodes, so neither do its places. The same
// description always gives the same graph, nodes and edges in the same order.
class QxVenueRoutingGraph
{
public:
    enum Modality
    {
        eWalk,
        eEscalator,
        eLift,
        eModalityCount
    };

    enum Attribute
    {
        eVirtual,
        eAccess,
        eIntersection,
        eStairwayEdge,
        eEscalatorEdge,
        eLiftEdge,
        eAttributeCount,
        eNoAttribute = eAttributeCount
    };

    // Metres a second.
    static constexpr double mscWalkSpeed = 1.3;
    // Along the slope of stairs, walked.
    static constexpr double mscStairsSpeed = 0.6;
    static constexpr double mscEscalatorSpeed = 0.5;
    static constexpr double mscLiftSpeed = 1.5;
    // Seconds waited for a lift before it moves.
    static constexpr double mscLiftWait = 30.0;
    // Points of one floor closer than this, metres, are one node.
    static constexpr double mscMergeDistance = 0.001;

    struct Node
    {
        double mX = 0.0;
        double mY = 0.0;
        double mZ = 0.0;
        // Index in QxVenueDescription::getFloors().
        size_t mFloor = 0;
        bool mVirtual = false;
        bool mAccess = false;
        bool mIntersection = false;
    };

    // Directed: a passage both ways is two edges.
    struct Edge
    {
        uint32_t mStart = 0;
        uint32_t mEnd = 0;
        double mLength = 0.0;
        Modality mModality = eWalk;
        double mTime = 0.0;
        Attribute mAttribute = eNoAttribute;
        // The connector's own name (an index in mTransitionIds), a second attribute of its edges; -1 for none.
        int32_t mTransitionId = -1;
    };

    struct PlaceLink
    {
        std::string mPlaceId;
        uint32_t mNode = 0;
    };

    // "walk", "escalator", "lift".
    static const char* getModalityName(Modality modality);
    // "virtual", "access", "intersection", "stairway", "escalator", "lift": the names the SDK's routing
    // parameters and floor-transition kinds expect.
    static const char* getAttributeName(Attribute attribute);

    // `placePoints[f][r]` is where the place of room r of floor f (in getFloors() order) stands; it is read
    // only for rooms that are places.
    void build(const QxVenueDescription& venue,
               const std::vector<std::vector<QxVenueDescription::Point>>& placePoints);

    std::vector<Node> mNodes;
    std::vector<Edge> mEdges;
    // Each place's "virtual" node, then its "access" nodes.
    std::vector<PlaceLink> mPlaceLinks;
    // The connectors' ids (QxVenueDescription::Connector::mId), each once, in connector order: attributes
    // after the graph's own.
    std::vector<std::string> mTransitionIds;
    // The places (their IDs, in graph order) that no footpath point can be reached from without going
    // through a wall: each is linked to its nearest footpath point all the same.
    std::vector<std::string> mPlacesLinkedThroughWalls;
};
