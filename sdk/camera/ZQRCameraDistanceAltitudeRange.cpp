/*
 * Describes a camera distance limit as a pair of altitudes, with tolerant comparison and copying
 * through the base type.
 */
#include "sdk/camera/ZQRCameraDistanceAltitudeRange.h"

#include "sdk/camera/ZQRDoublePrecision.h"
#include "sdk/utilities/ZQRMath.h"

#include <cmath>

// Each bound is replaced on its own: NaN and 50 give 10 and 50.
ZQRCameraDistanceAltitudeRange::ZQRCameraDistanceAltitudeRange(double minAltitude, double maxAltitude)
    : mMinAltitude(std::isnan(minAltitude) ? mscDefaultMinAltitude : minAltitude),
      mMaxAltitude(std::isnan(maxAltitude) ? mscDefaultMaxAltitude : maxAltitude)
{}

bool ZQRCameraDistanceAltitudeRange::isEqual(const ZQRCameraDistanceRange* other) const
{
    // The cast gives null both for a null argument and for a range of another kind, so either
    // compares as unequal.
    const auto* range = dynamic_cast<const ZQRCameraDistanceAltitudeRange*>(other);
    return range && ZQRMath::compare(mMinAltitude, range->mMinAltitude, kDoublePrecision) &&
           ZQRMath::compare(mMaxAltitude, range->mMaxAltitude, kDoublePrecision);
}

std::shared_ptr<const ZQRCameraDistanceRange> ZQRCameraDistanceAltitudeRange::copy() const
{
    return std::make_shared<const ZQRCameraDistanceAltitudeRange>(mMinAltitude, mMaxAltitude);
}
