/*
 * Converts between the engine's viewpoint and a flat set of numbers, and compares two such sets.
 * The conversions mirror each other in the five numbers they carry.
 */
#include "sdk/camera/ZQRCameraViewpoint.h"

#include "scene/QxIViewPoint.h"
#include "sdk/camera/ZQRDoublePrecision.h"
#include "sdk/utilities/ZQRMath.h"

ZQRCameraViewpoint::ZQRCameraViewpoint(const QxEngine::QxIViewPoint& viewPoint)
    : mLatitude(viewPoint.mPosition.mYOrLatitude), mLongitude(viewPoint.mPosition.mXOrLongitude),
      mAltitude(viewPoint.mPosition.mZOrAltitude), mHeading(viewPoint.mHeading), mPitch(viewPoint.mPitch)
{}

QxEngine::QxIViewPoint ZQRCameraViewpoint::viewPoint() const
{
    QxEngine::QxIViewPoint result;
    // Longitude goes first, as x: latitude 48, longitude 2 and altitude 100 are passed as (2, 48,
    // 100).
    result.mPosition = QxEngine::QxPosition(mLongitude, mLatitude, mAltitude);
    result.mHeading = mHeading;
    result.mPitch = mPitch;
    return result;
}

bool ZQRCameraViewpoint::isEqual(const ZQRCameraViewpoint* other) const
{
    if (!other)
        return false;
    // Angles are compared as plain numbers, so headings 0 and 360 are unequal although they point
    // the same way.
    return ZQRMath::compare(mLatitude, other->mLatitude, kDoublePrecision) &&
           ZQRMath::compare(mLongitude, other->mLongitude, kDoublePrecision) &&
           ZQRMath::compare(mAltitude, other->mAltitude, kDoublePrecision) &&
           ZQRMath::compare(mHeading, other->mHeading, kDoublePrecision) &&
           ZQRMath::compare(mPitch, other->mPitch, kDoublePrecision);
}
