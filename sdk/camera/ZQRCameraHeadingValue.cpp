/*
 * Implements a heading given as a number of degrees.
 */
#include "sdk/camera/ZQRCameraHeadingValue.h"

#include "sdk/camera/ZQRDoublePrecision.h"
#include "sdk/utilities/ZQRMath.h"

#include <cmath>

// Only NaN is replaced. Other numbers are not wrapped to one turn: 370 stays 370 and is not equal
// to 10.
ZQRCameraHeadingValue::ZQRCameraHeadingValue(float heading) : mHeading(std::isnan(heading) ? 0.0f : heading) {}

bool ZQRCameraHeadingValue::isEqual(const ZQRCameraHeading* other) const
{
    const auto* value = dynamic_cast<const ZQRCameraHeadingValue*>(other);
    return value && ZQRMath::compare(mHeading, value->mHeading, kDoublePrecision);
}

std::shared_ptr<const ZQRCameraHeading> ZQRCameraHeadingValue::copy() const
{
    return std::make_shared<const ZQRCameraHeadingValue>(mHeading);
}
