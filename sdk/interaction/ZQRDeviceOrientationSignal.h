#pragma once
#include "platform/runtime/NotificationCenter.h"
#include "sdk/framework/ZQRSignal.h"

// The device was turned to another upright orientation: the platform's orientation notification that said
// so. Posted asynchronously by the device orientation dispatcher.
class ZQRDeviceOrientationSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRDeviceOrientationSignal";

    explicit ZQRDeviceOrientationSignal(platform::Notification notification)
        : ZQRSignal(mscClassName), mNotification(std::move(notification))
    {}

    const platform::Notification& getMNotification() const { return mNotification; }

private:
    platform::Notification mNotification;
};
