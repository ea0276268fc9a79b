/*
 * Implements a pitch given in degrees and held within fixed limits.
 */
#include "sdk/camera/ZQRCameraPitchValue.h"

#include "sdk/camera/ZQRDoublePrecision.h"
#include "sdk/utilities/ZQRMath.h"

#include <algorithm>
#include <cmath>

// NaN has to go before the clamp: its comparisons are false, so std::clamp would hand it back.
ZQRCameraPitchValue::ZQRCameraPitchValue(double pitch)
    : mPitch(std::clamp(std::isnan(pitch) ? mscDefaultPitch : pitch, mscMinPitch, mscMaxPitch))
{}

bool ZQRCameraPitchValue::isEqual(const ZQRCameraPitch* other) const
{
    const auto* value = dynamic_cast<const ZQRCameraPitchValue*>(other);
    return value && ZQRMath::compare(mPitch, value->mPitch, kDoublePrecision);
}
