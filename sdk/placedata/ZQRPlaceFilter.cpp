/*
 * Compares two place filters by value, from the cheapest check to the field-by-field one.
 */
#include "framework/ZQRPlaceFilter.h"

bool ZQRPlaceFilter::isEqualToPlaceFilter(const ZQRPlaceFilter& other) const
{
    if (&other == this)
        return true;
    if (mTarget.has_value() != other.mTarget.has_value())
        return false;
    // Both filters have a target here, or neither has.
    if (mTarget) {
        if (mTarget->index() != other.mTarget->index())
            return false;
        // The index check above guarantees that both targets hold the same alternative, so
        // std::get on the other one cannot throw.
        if (const auto* id = std::get_if<std::string>(&*mTarget)) {
            if (*id != std::get<std::string>(*other.mTarget))
                return false;
        } else if (!std::get<ZQRPosition>(*mTarget).isEqualToPosition(std::get<ZQRPosition>(*other.mTarget)))
            return false;
    }
    return mRadius == other.mRadius && mRestrictToPlaceIDs == other.mRestrictToPlaceIDs &&
           mRestrictToTargetLayer == other.mRestrictToTargetLayer;
}

bool ZQRPlaceFilter::isEqual(const ZQRPlaceFilter* other) const
{
    return other && isEqualToPlaceFilter(*other);
}
