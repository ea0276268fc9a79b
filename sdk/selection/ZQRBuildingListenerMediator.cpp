/*
 * Gives the host first say when a building is picked, and otherwise asks for the camera to move
 * there. One handler stores the host's listener and the other consults it on each pick, so a pick
 * that comes before any listener signal leads straight to the camera request. Both handlers are
 * bound to their signals in registerClass.
 */
#include "sdk/selection/ZQRBuildingListenerMediator.h"

#include "camera/ZQRCameraHeading.h"
#include "camera/ZQRCameraUpdate.h"
#include "camera/ZQRCameraUpdateBuilder.h"
#include "framework/ZQRBuildingListener.h"
#include "framework/ZQRMapView.h"
#include "sdk/camera/ZQRExploreRequestSignal.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/places/ZQRBuildingListenerSignal.h"
#include "sdk/places/ZQRDidSelectBuildingSignal.h"

ZQRBuildingListenerMediator::ZQRBuildingListenerMediator(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    load();
}

void ZQRBuildingListenerMediator::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRBuildingListenerMediator>()
        .handles(&ZQRBuildingListenerMediator::handleBuildingListener)
        .handles(&ZQRBuildingListenerMediator::handleDidSelectBuilding);
}

void ZQRBuildingListenerMediator::handleBuildingListener(const ZQRBuildingListenerSignal& signal)
{
    mBuildingListener = signal.getMBuildingListener();
}

void ZQRBuildingListenerMediator::handleDidSelectBuilding(const ZQRDidSelectBuildingSignal& signal)
{
    ZQRMapView* mapView = getMapView();
    // With no map view there is nothing to hand to the listener or to name as sender, so the pick
    // is dropped before the host is asked.
    if (!mapView)
        return;
    const std::string& buildingID = signal.getBuildingID();
    // Kept alive for the call: the host may clear its listener from inside.
    if (const std::shared_ptr<ZQRBuildingListener> listener = mBuildingListener.lock();
        listener && listener->mMapDidSelectBuilding &&
        listener->mMapDidSelectBuilding(*mapView, buildingID, &signal.getPosition()))
        return;
    // Reached when there is no listener, when its callback is not set, or when the callback
    // returns false. The picked building is the only target, and its ID also selects the heading.
    const std::shared_ptr<const ZQRCameraUpdate> update =
        ZQRCameraUpdate::cameraUpdateWithBuilderBlock([&buildingID](ZQRCameraUpdateBuilder& builder) {
            builder.setTargets({ZQRCameraTarget(buildingID)});
            builder.setHeading(ZQRCameraHeading::cameraHeadingForPlaceID(buildingID));
            builder.setViewMode(ZQRViewMode::eFloor);
        });
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRExploreRequestSignal>(update),
                                                           mapView);
}
