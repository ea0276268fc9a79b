/*
 * Turns locations into camera requests while the follow mode is on. The mode handler only stores
 * the latest mode and the location handler reads it, so switching to follow posts nothing here
 * until the next location arrives. Each request is built from that one location, with nothing kept
 * from the one before.
 */
#include "sdk/location/ZQRLocationTracker.h"

#include "camera/ZQRCameraDistanceRange.h"
#include "camera/ZQRCameraHeading.h"
#include "camera/ZQRCameraUpdate.h"
#include "camera/ZQRCameraUpdateBuilder.h"
#include "framework/ZQRLocation.h"
#include "sdk/camera/ZQRExploreRequestSignal.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/location/ZQRLocationDataSignal.h"
#include "sdk/location/ZQRLocationTrackingModeStateSignal.h"

ZQRLocationTracker::ZQRLocationTracker(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{}

void ZQRLocationTracker::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRLocationTracker>()
        .handles(&ZQRLocationTracker::handleLocationTrackingModeState)
        .handles(&ZQRLocationTracker::handleLocationData);
}

void ZQRLocationTracker::handleLocationTrackingModeState(const ZQRLocationTrackingModeStateSignal& signal)
{
    mCurrentLocationTrackingMode = signal.getMLocationTrackingMode();
}

// A bearing of 0.0 counts as a direction and is passed on as a heading; one below zero, such as
// -1.0, selects the current heading.
void ZQRLocationTracker::handleLocationData(const ZQRLocationDataSignal& signal)
{
    const std::shared_ptr<const ZQRLocation>& location = signal.getMLocation();
    if (!location || !location->getPosition() || mCurrentLocationTrackingMode != ZQRLocationTrackingModeFollow)
        return;
    // A negative bearing: the fix has no direction of travel, so the camera keeps its own.
    std::shared_ptr<const ZQRCameraHeading> heading =
        location->getBearing() < 0.0 ? ZQRCameraHeading::cameraHeadingCurrent()
                                     : ZQRCameraHeading::cameraHeadingWithHeading(float(location->getBearing()));
    const ZQRPosition target = *location->getPosition();
    // The block captures target and heading by reference, so it has to run before this handler
    // returns.
    std::shared_ptr<const ZQRCameraUpdate> update =
        ZQRCameraUpdate::cameraUpdateWithBuilderBlock([&](ZQRCameraUpdateBuilder& builder) {
            builder.setTargets({target});
            builder.setHeading(heading);
            builder.setDistanceRange(
                ZQRCameraDistanceRange::cameraDistanceRangeMinRadius(mscMinRadius, mscMaxRadius));
        });
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRExploreRequestSignal>(std::move(update)), getMapView());
}
