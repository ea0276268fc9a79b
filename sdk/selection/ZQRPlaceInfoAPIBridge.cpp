/*
 * Turns a direct request for a place into the selection signal used for picks. The identifier is
 * not looked up here, so a building's identifier also goes out as ZQRDidSelectPlaceSignal.
 */
#include "sdk/selection/ZQRPlaceInfoAPIBridge.h"

#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/places/ZQRDidSelectPlaceSignal.h"

ZQRPlaceInfoAPIBridge::ZQRPlaceInfoAPIBridge(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    load();
}

void ZQRPlaceInfoAPIBridge::registerClass(ZQRComponentRegistry& registry)
{
    // No handlers are registered, as this component only posts.
    registry.add<ZQRPlaceInfoAPIBridge>();
}

void ZQRPlaceInfoAPIBridge::showPlaceInfo(const std::string& placeID)
{
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRDidSelectPlaceSignal>(placeID),
                                                               mapView);
}
