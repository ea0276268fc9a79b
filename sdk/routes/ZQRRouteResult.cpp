/*
 * Stores a computed route and its segments as they are given, and compares such objects by value.
 * Durations and lengths go through ZQRMath::compare with kDoublePrecision instead of ==, and lists
 * are compared element by element in order.
 */
#include "routes/ZQRRouteResult.h"

#include "sdk/camera/ZQRDoublePrecision.h"
#include "sdk/utilities/ZQRMath.h"

ZQRSegment::ZQRSegment(int64_t maneuverType, int64_t floorTransitionType, std::string floorTransitionId,
                       double duration, double length, std::vector<ZQRPosition> path)
    : mManeuverType(maneuverType), mFloorTransitionType(floorTransitionType),
      mFloorTransitionId(std::move(floorTransitionId)), mDuration(duration), mLength(length),
      mPath(std::move(path))
{}

bool ZQRSegment::isEqualToSegment(const ZQRSegment& other) const
{
    if (this == &other)
        return true;
    // The single values and the path sizes come first, so paths of 3 and 2 positions are unequal
    // without a position being looked at, and the loop below can index both paths with i.
    if (mManeuverType != other.mManeuverType || mFloorTransitionType != other.mFloorTransitionType ||
        mFloorTransitionId != other.mFloorTransitionId ||
        !ZQRMath::compare(mDuration, other.mDuration, kDoublePrecision) ||
        !ZQRMath::compare(mLength, other.mLength, kDoublePrecision) || mPath.size() != other.mPath.size())
        return false;
    for (size_t i = 0; i < mPath.size(); ++i) {
        if (!mPath[i].isEqualToPosition(other.mPath[i]))
            return false;
    }
    return true;
}

ZQRRouteResult::ZQRRouteResult(std::vector<ZQRRouteRequest::Stop> destinations, double duration, double length,
                               std::vector<ZQRSegment> segments)
    : mDestinations(std::move(destinations)), mDuration(duration), mLength(length), mSegments(std::move(segments))
{}

bool ZQRRouteResult::isEqualToRouteResult(const ZQRRouteResult& other) const
{
    if (this == &other)
        return true;
    // As with a segment's path, equal sizes are settled before the loop indexes the other list.
    if (!ZQRMath::compare(mDuration, other.mDuration, kDoublePrecision) ||
        !ZQRMath::compare(mLength, other.mLength, kDoublePrecision) ||
        mDestinations.size() != other.mDestinations.size())
        return false;
    // Uses the request's own rule for stops, so a destination given as text does not match one
    // given as a position.
    for (size_t i = 0; i < mDestinations.size(); ++i) {
        if (!ZQRRouteRequest::isEqualStop(mDestinations[i], other.mDestinations[i]))
            return false;
    }
    return true;
}
