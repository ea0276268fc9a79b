#pragma once
#include "framework/ZQRLocationTrackingMode.h"
#include "sdk/framework/ZQRComponent.h"

class ZQRComponentRegistry;
class ZQRLocationDataSignal;
class ZQRLocationTrackingModeStateSignal;

// Follows the user in follow mode ("locationTracker"): every accepted location then becomes an explore request
// (ZQRExploreRequestSignal, asynchronously) that frames the location from 10 to 100 metres, turned to the
// location's bearing when it has one. No check for a camera move still running: each location asks anew.
// Main thread only.
class ZQRLocationTracker : public ZQRComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRLocationTracker";
    // The distances, in metres, between which the camera frames a followed location.
    static constexpr double mscMinRadius = 10.0;
    static constexpr double mscMaxRadius = 100.0;

    ZQRLocationTracker(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void handleLocationTrackingModeState(const ZQRLocationTrackingModeStateSignal& signal);
    void handleLocationData(const ZQRLocationDataSignal& signal);

    ZQRLocationTrackingMode getMCurrentLocationTrackingMode() const { return mCurrentLocationTrackingMode; }

private:
    ZQRLocationTrackingMode mCurrentLocationTrackingMode = ZQRLocationTrackingModeNone;
};
