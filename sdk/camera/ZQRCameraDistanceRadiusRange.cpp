/*
 * Implements a camera distance range given as two radii. NaN bounds are replaced once, at
 * construction, so comparison and copying work on the stored values without looking for NaN again.
 */
#include "sdk/camera/ZQRCameraDistanceRadiusRange.h"

#include "sdk/camera/ZQRDoublePrecision.h"
#include "sdk/utilities/ZQRMath.h"

#include <cmath>

// Each bound falls back on its own: (NaN, 50) becomes 0 to 50.
ZQRCameraDistanceRadiusRange::ZQRCameraDistanceRadiusRange(double minRadius, double maxRadius)
    : mMinRadius(std::isnan(minRadius) ? mscDefaultMinRadius : minRadius),
      mMaxRadius(std::isnan(maxRadius) ? mscDefaultMaxRadius : maxRadius)
{}

bool ZQRCameraDistanceRadiusRange::isEqual(const ZQRCameraDistanceRange* other) const
{
    // The cast gives null both for a null argument and for another kind of range, so either
    // compares unequal.
    const auto* range = dynamic_cast<const ZQRCameraDistanceRadiusRange*>(other);
    return range && ZQRMath::compare(mMinRadius, range->mMinRadius, kDoublePrecision) &&
           ZQRMath::compare(mMaxRadius, range->mMaxRadius, kDoublePrecision);
}

std::shared_ptr<const ZQRCameraDistanceRange> ZQRCameraDistanceRadiusRange::copy() const
{
    return std::make_shared<const ZQRCameraDistanceRadiusRange>(mMinRadius, mMaxRadius);
}
