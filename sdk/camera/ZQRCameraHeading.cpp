/*
 * Makes the kinds of camera heading and compares two headings of whatever kind through the base
 * class.
 */
#include "camera/ZQRCameraHeading.h"

#include "sdk/camera/ZQRCameraHeadingCurrent.h"
#include "sdk/camera/ZQRCameraHeadingPOI.h"
#include "sdk/camera/ZQRCameraHeadingValue.h"

std::shared_ptr<const ZQRCameraHeading> ZQRCameraHeading::cameraHeadingCurrent()
{
    return std::make_shared<const ZQRCameraHeadingCurrent>();
}

std::shared_ptr<const ZQRCameraHeading> ZQRCameraHeading::cameraHeadingForPlaceID(std::string placeID)
{
    return std::make_shared<const ZQRCameraHeadingPOI>(std::move(placeID));
}

std::shared_ptr<const ZQRCameraHeading> ZQRCameraHeading::cameraHeadingWithHeading(float heading)
{
    return std::make_shared<const ZQRCameraHeadingValue>(heading);
}

bool ZQRCameraHeading::isEqualToHeading(const ZQRCameraHeading* other) const
{
    // The same object is equal without a virtual call. A null goes on to isEqual, where the failed
    // cast makes it unequal.
    return other == this || isEqual(other);
}
