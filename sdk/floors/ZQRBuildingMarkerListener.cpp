/*
 * Turns an event on a building's pin into an explore request for that building, leaving the camera
 * move to whoever handles the signal.
 */
#include "sdk/floors/ZQRBuildingMarkerListener.h"

#include "camera/ZQRCameraHeading.h"
#include "camera/ZQRCameraUpdate.h"
#include "camera/ZQRCameraUpdateBuilder.h"
#include "framework/ZQRMapView.h"
#include "sdk/camera/ZQRExploreRequestSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"

ZQRBuildingMarkerListener::ZQRBuildingMarkerListener(std::string buildingId, ZQRMapView* mapView)
    : mBuildingId(std::move(buildingId))
{
    // A null map view leaves the weak reference empty, and events are then ignored.
    if (mapView)
        mMapView = mapView->getWeakReference();
}

ZQRBuildingMarkerListener::~ZQRBuildingMarkerListener() = default;

void ZQRBuildingMarkerListener::handleGeometryEvent(const Qx3DModule::QxIGeometryEvent&)
{
    const std::shared_ptr<ZQRMapView> mapView = mMapView.lock();
    if (!mapView)
        return;
    // The block captures this by reference, so it has to run before the handler returns.
    const std::string& buildingId = mBuildingId;
    std::shared_ptr<const ZQRCameraUpdate> update =
        ZQRCameraUpdate::cameraUpdateWithBuilderBlock([&buildingId](ZQRCameraUpdateBuilder& builder) {
            builder.setTargets({ZQRCameraTarget(buildingId)});
            builder.setViewMode(ZQRViewMode::eFloor);
            // The building's identifier doubles as the place identifier from which the heading is
            // taken.
            builder.setHeading(ZQRCameraHeading::cameraHeadingForPlaceID(buildingId));
        });
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRExploreRequestSignal>(std::move(update)), mapView.get());
}
