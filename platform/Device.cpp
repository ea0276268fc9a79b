/*
 * Keeps the orientation of one shared device and posts a notification when it changes while
 * generation is on.
 */
#include "platform/Device.h"

#include "platform/NotificationCenter.h"

namespace platform {

Device& Device::currentDevice()
{
    static Device device;
    return device;
}

void Device::setOrientation(int orientation)
{
    if (orientation < eUnknown || orientation > eFaceDown || orientation == mOrientation)
        return;
    // Stored before the post, and even while notifications are off, so an observer that asks
    // during the post gets the new value.
    mOrientation = orientation;
    if (isGeneratingDeviceOrientationNotifications())
        NotificationCenter::defaultCenter().post(mscOrientationDidChangeNotification, this);
}

void Device::endGeneratingDeviceOrientationNotifications()
{
    if (mGenerators > 0)
        --mGenerators;
}

} // namespace platform
