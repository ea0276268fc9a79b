#pragma once

#include "foundation/QxPosition.h"

#include <cstdint>
#include <set>
#include <vector>

namespace QxNavigationModule {

// A route point as the instruction builders walk it: one route segment's point with z 0, the route's
// time and length before it, and the edge that leaves it.
struct QxNavigationSectionPoint
{
    QxEngine::QxPosition mPosition;
    float mTimeFromStart = 0.0f;
    float mLengthFromStart = 0.0f;
    std::set<int32_t> mAttributeIDs;
    bool mIntersection = false;
};

// A stretch of a route on one floor, in one modality, within one leg: the floor and modality of its first
// point. A modality change shares its point between the two sections.
struct QxNavigationSection
{
    int32_t mFloorID = 0;
    int32_t mModalityID = 0;
    std::vector<QxNavigationSectionPoint> mPoints;
    // The destination index of the leg it comes from.
    int32_t mLegIndex = 0;
};

} // namespace QxNavigationModule
