/*
 * Holds one camera position as a target with altitude, radius, pitch and bearing, and offers
 * comparison within a tolerance and a text form. The values are stored as given, without range
 * checks.
 */
#include "camera/ZQRCameraContext.h"

#include "sdk/camera/ZQRDoublePrecision.h"
#include "sdk/utilities/ZQRMath.h"

#include <cstdio>

ZQRCameraContext::ZQRCameraContext(const ZQRLatLng& target, double altitude, double radius, double pitch,
                                   double bearing)
    : mTarget(target), mAltitude(altitude), mRadius(radius), mPitch(pitch), mBearing(bearing)
{}

bool ZQRCameraContext::isEqual(const ZQRCameraContext* other) const
{
    if (!other)
        return false;
    if (other == this)
        return true;
    // Bearings are compared as plain numbers, with no wrapping here: 0 and 360 count as different.
    return mTarget.isEqual(other->mTarget) && ZQRMath::compare(mAltitude, other->mAltitude, kDoublePrecision) &&
           ZQRMath::compare(mBearing, other->mBearing, kDoublePrecision) &&
           ZQRMath::compare(mPitch, other->mPitch, kDoublePrecision) &&
           ZQRMath::compare(mRadius, other->mRadius, kDoublePrecision);
}

std::string ZQRCameraContext::description() const
{
    const std::string target = mTarget.description();
    const char* format = "{target=%s, alt=%f, radius=%f, pitch=%f, bearing=%f}";
    // Sized for any double: %f of 1e300 writes over 300 digits.
    const int length = std::snprintf(nullptr, 0, format, target.c_str(), mAltitude, mRadius, mPitch, mBearing);
    // One byte more than the measured length, because snprintf also writes a terminator. The
    // resize below drops it again, so the string's size matches its visible text.
    std::string text(size_t(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, target.c_str(), mAltitude, mRadius, mPitch, mBearing);
    text.resize(size_t(length));
    return text;
}
