/*
 * Holds the orientation the host reports and a count of requests for change notifications, and
 * reads the machine's identity from uname afresh for each question. A valid, different orientation
 * is stored first and then posted on the calling thread while the count is above zero.
 */
#include "platform/runtime/Device.h"

#include "platform/runtime/NotificationCenter.h"

#include <sys/utsname.h>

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
    mOrientation = orientation;
    // An observer that asks the device from its handler already gets the new value.
    if (isGeneratingDeviceOrientationNotifications())
        NotificationCenter::defaultCenter().post(mscOrientationDidChangeNotification, this);
}

void Device::endGeneratingDeviceOrientationNotifications()
{
    if (mGenerators > 0)
        --mGenerators;
}

namespace {

// One field of uname; "" when the call fails.
template <class Field> std::string systemName(Field field)
{
    struct utsname names = {};
    if (::uname(&names) != 0)
        return {};
    // Copies the text out, as the array belongs to the local names.
    return names.*field;
}

} // namespace

std::string Device::getModel() const
{
    return systemName(&utsname::sysname);
}

std::string Device::getName() const
{
    return systemName(&utsname::nodename);
}

std::string Device::getSystemVersion() const
{
    return systemName(&utsname::release);
}

std::string Device::getMachine() const
{
    return systemName(&utsname::machine);
}

} // namespace platform
