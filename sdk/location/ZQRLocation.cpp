/*
 * Builds, compares and prints a location made of a position, a bearing and an accuracy.
 */
#include "framework/ZQRLocation.h"

#include "sdk/utilities/ZQRMath.h"

#include <iomanip>
#include <sstream>

ZQRLocation::ZQRLocation(ZQRPosition position, double bearing, double accuracy)
    : mPosition(std::move(position)), mBearing(bearing), mAccuracy(accuracy)
{}

bool ZQRLocation::isEqualToLocation(const ZQRLocation& other) const
{
    // Tested first, so that a location without a position still equals itself.
    if (&other == this)
        return true;
    // Two distinct locations that both lack a position are unequal.
    if (!mPosition || !other.mPosition)
        return false;
    return mPosition->isEqualToPosition(*other.mPosition) &&
           ZQRMath::compare(mBearing, other.mBearing, mscPrecision) &&
           ZQRMath::compare(mAccuracy, other.mAccuracy, mscPrecision);
}

bool ZQRLocation::isEqual(const ZQRLocation* other) const
{
    return other && isEqualToLocation(*other);
}

std::string ZQRLocation::description() const
{
    std::ostringstream text;
    // The format stays set for the whole stream: an accuracy of 1.5 prints as 1.500000.
    text << std::fixed << std::setprecision(6) << "Pos: " << (mPosition ? mPosition->description() : "(null)")
         << " Accuracy: " << mAccuracy << " Bearing: " << mBearing;
    return text.str();
}
