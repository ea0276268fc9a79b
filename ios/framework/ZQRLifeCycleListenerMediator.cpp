/*
 * Answers the question whether the map is ready for a place update. The request arrives as a
 * signal through the handler registered here, and the reply goes out through the notification
 * center, so asker and answerer need no pointer to each other.
 */
#include "framework/ZQRLifeCycleListenerMediator.h"

#include "framework/ZQRComponentRegistry.h"
#include "framework/ZQRMapReadyForPlaceUpdateReplySignal.h"
#include "framework/ZQRMapReadyForPlaceUpdateSignal.h"
#include "framework/ZQRNotificationCenter.h"

ZQRLifeCycleListenerMediator::ZQRLifeCycleListenerMediator(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    load();
}

void ZQRLifeCycleListenerMediator::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRLifeCycleListenerMediator>().handles(
        &ZQRLifeCycleListenerMediator::handleMapReadyForPlaceUpdate);
}

void ZQRLifeCycleListenerMediator::handleMapReadyForPlaceUpdate(const ZQRMapReadyForPlaceUpdateSignal&)
{
    // The reply needs the map view as its sender, so nothing is posted without one.
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRMapReadyForPlaceUpdateReplySignal>(), mapView);
}
