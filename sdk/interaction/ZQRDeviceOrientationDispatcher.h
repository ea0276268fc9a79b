#pragma once
#include "sdk/framework/ZQRComponent.h"

class ZQRComponentRegistry;

// Turns the device's orientation changes into ZQRDeviceOrientationSignal, posted asynchronously with the map
// view as sender, only when the device comes to rest in another upright orientation: face up and face down
// are not reported and keep the last upright one. The device generates its notifications from load() until
// this dispatcher is destroyed. Main thread only.
class ZQRDeviceOrientationDispatcher : public ZQRComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRDeviceOrientationDispatcher";

    // Calls load().
    ZQRDeviceOrientationDispatcher(ZQRMapView* mapView, const nlohmann::json& element);
    ~ZQRDeviceOrientationDispatcher() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // Starts from unknown and observes the device's orientation notification.
    void load();
    void notifyDeviceOrientationChanged(const platform::Notification& notification);

    // The platform's orientation last reported (platform::Device::Orientation); 0, unknown, at start.
    int getLastOrientation() const { return mLastOrientation; }

private:
    int mLastOrientation = 0;
    bool mObserving = false;
};
