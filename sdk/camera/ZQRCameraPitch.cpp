/*
 * Makes the kinds of camera pitch and compares two pitches of whatever kind through the base
 * class.
 */
#include "camera/ZQRCameraPitch.h"

#include "sdk/camera/ZQRCameraPitchCurrent.h"
#include "sdk/camera/ZQRCameraPitchDefault.h"
#include "sdk/camera/ZQRCameraPitchValue.h"

std::shared_ptr<const ZQRCameraPitch> ZQRCameraPitch::cameraPitchCurrent()
{
    return std::make_shared<const ZQRCameraPitchCurrent>();
}

std::shared_ptr<const ZQRCameraPitch> ZQRCameraPitch::cameraPitchDefault()
{
    return std::make_shared<const ZQRCameraPitchDefault>();
}

std::shared_ptr<const ZQRCameraPitch> ZQRCameraPitch::cameraPitchWithPitch(double pitch)
{
    return std::make_shared<const ZQRCameraPitchValue>(pitch);
}

bool ZQRCameraPitch::isEqualToPitch(const ZQRCameraPitch* other) const
{
    // Identity settles the common case; a null goes on to isEqual, whose cast fails and gives
    // false.
    return other == this || isEqual(other);
}
