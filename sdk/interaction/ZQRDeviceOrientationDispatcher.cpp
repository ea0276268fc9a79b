/*
 * Listens for the device's orientation notification and posts a signal when the orientation read
 * from the device is a new one worth reporting. load() starts the device's generation of
 * notifications and the subscription, and the destructor ends both. mObserving ties the two ends
 * together, so that each dispatcher begins once and ends once.
 */
#include "sdk/interaction/ZQRDeviceOrientationDispatcher.h"

#include "platform/runtime/Device.h"
#include "platform/runtime/NotificationCenter.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/interaction/ZQRDeviceOrientationSignal.h"

ZQRDeviceOrientationDispatcher::ZQRDeviceOrientationDispatcher(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    load();
}

ZQRDeviceOrientationDispatcher::~ZQRDeviceOrientationDispatcher()
{
    if (!mObserving)
        return;
    platform::Device::currentDevice().endGeneratingDeviceOrientationNotifications();
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void ZQRDeviceOrientationDispatcher::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRDeviceOrientationDispatcher>();
}

void ZQRDeviceOrientationDispatcher::load()
{
    // Calling load() again only resets this value, so the next upright reading is posted even when
    // it equals the last one reported.
    mLastOrientation = platform::Device::eUnknown;
    if (mObserving)
        return;
    mObserving = true;
    platform::Device& device = platform::Device::currentDevice();
    device.beginGeneratingDeviceOrientationNotifications();
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::Device::mscOrientationDidChangeNotification, &device,
        [this](const platform::Notification& notification) { notifyDeviceOrientationChanged(notification); });
}

void ZQRDeviceOrientationDispatcher::notifyDeviceOrientationChanged(const platform::Notification& notification)
{
    const int orientation = platform::Device::currentDevice().getOrientation();
    // Portrait, face up, portrait posts one signal: face up returns here without touching
    // mLastOrientation, so the second portrait still equals it.
    if (orientation == mLastOrientation || orientation == platform::Device::eFaceUp ||
        orientation == platform::Device::eFaceDown)
        return;
    // Recorded before the view is checked, so a change that finds no map view is not posted later.
    mLastOrientation = orientation;
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRDeviceOrientationSignal>(notification), mapView);
}
