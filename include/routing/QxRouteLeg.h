#pragma once

#include "routing/QxRouteSegment.h"

#include <cstdint>
#include <vector>

namespace QxRoutingModule {

// The part of a route that reaches one destination; at least two segments.
struct QxRouteLeg
{
    // The position, in the request's destination list, of the destination this leg reaches.
    int32_t mIndex = 0;
    std::vector<QxRouteSegment> mSegments;
    // Sums over the segments.
    double mLength = 0.0;
    double mDuration = 0.0;
};

} // namespace QxRoutingModule
