#pragma once

#include "foundation/QxPosition.h"

#include <cstdint>
#include <set>

namespace QxRoutingModule {

// One point of a route's path and the edge that leaves it towards the next segment's point. A leg's last
// segment is its final node: time and length 0, with the modality and attributes of the edge that reached it.
struct QxRouteSegment
{
    // The routing-graph node (or temporary node slot) of the point.
    int32_t mNodeIndex = 0;
    // Scene system.
    QxEngine::QxPosition mPosition;
    float mTime = 0.0f;
    float mLength = 0.0f;
    // After substitution.
    int32_t mModalityID = 0;
    std::set<int32_t> mAttributeIDs;
    int32_t mFloorID = 0;
    bool mIntersection = false;
};

} // namespace QxRoutingModule
