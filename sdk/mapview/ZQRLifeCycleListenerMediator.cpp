/*
 * Turns state changes and the place-update turn of loading into calls on the host's life-cycle
 * listener. Place information and route request signals only leave their data in members; the
 * state handler reads it when the matching screen is entered. Such a signal must therefore be
 * delivered before the state signal, or the host gets the previous value.
 */
#include "sdk/mapview/ZQRLifeCycleListenerMediator.h"

#include "framework/ZQRLifeCycleListener.h"
#include "framework/ZQRMapView.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateClass.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/mapview/ZQRLifeCycleListenerSignal.h"
#include "sdk/placedata/ZQRMapReadyForPlaceUpdateReplySignal.h"
#include "sdk/placedata/ZQRMapReadyForPlaceUpdateSignal.h"
#include "sdk/places/ZQRPlaceInfoSignal.h"
#include "sdk/routes/ZQRRouteRequestSignal.h"

ZQRLifeCycleListenerMediator::ZQRLifeCycleListenerMediator(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    load();
}

void ZQRLifeCycleListenerMediator::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRLifeCycleListenerMediator>()
        .handles(&ZQRLifeCycleListenerMediator::handleLifeCycleListener)
        .handles(&ZQRLifeCycleListenerMediator::handleState)
        .handles(&ZQRLifeCycleListenerMediator::handleMapReadyForPlaceUpdate)
        .handles(&ZQRLifeCycleListenerMediator::handlePlaceInfo)
        .handles(&ZQRLifeCycleListenerMediator::handleRouteRequest);
}

void ZQRLifeCycleListenerMediator::handleLifeCycleListener(const ZQRLifeCycleListenerSignal& signal)
{
    mLifeCycleListener = signal.getMLifeCycleListener();
}

void ZQRLifeCycleListenerMediator::handlePlaceInfo(const ZQRPlaceInfoSignal& signal)
{
    // Stored whether or not a listener is set, so a listener that arrives later still gets the
    // right id when the place screen is entered.
    mPlaceInfoPlaceID = signal.getMPlaceID();
}

void ZQRLifeCycleListenerMediator::handleRouteRequest(const ZQRRouteRequestSignal& signal)
{
    // Replaces the previous result even when the new one is null, so the route callback has to
    // cope with a request that carries no route.
    mRouteResult = signal.getMRouteResult();
}

void ZQRLifeCycleListenerMediator::handleState(const ZQRStateSignal& signal)
{
    // The listener is kept alive for the call: it may clear itself from inside.
    const std::shared_ptr<ZQRLifeCycleListener> listener = mLifeCycleListener.lock();
    ZQRMapView* mapView = getMapView();
    if (!listener || !mapView)
        return;
    // Callbacks are optional one by one, hence the test in front of each call. Entering eRoute
    // with only mMapDidGainFocus set, for instance, calls nothing.
    switch (signal.getNewState()) {
    case ZQRStateClass::eSelectDataset:
        if (listener->mMapDidLoad)
            listener->mMapDidLoad(*mapView);
        break;
    case ZQRStateClass::eMap:
        if (listener->mMapDidGainFocus)
            listener->mMapDidGainFocus(*mapView);
        break;
    case ZQRStateClass::ePlaceInfo:
        if (listener->mMapDidDisplayPlaceInfo)
            listener->mMapDidDisplayPlaceInfo(*mapView, mPlaceInfoPlaceID);
        break;
    case ZQRStateClass::eLocatePlace:
        if (listener->mMapDidDisplaySearch)
            listener->mMapDidDisplaySearch(*mapView);
        break;
    case ZQRStateClass::eRouteSetup:
        if (listener->mMapDidDisplayRouteSetup)
            listener->mMapDidDisplayRouteSetup(*mapView);
        break;
    case ZQRStateClass::eRoute:
        if (listener->mMapDidDisplayRoute)
            listener->mMapDidDisplayRoute(*mapView, mRouteResult);
        break;
    // Other states are not reported to the host.
    default:
        break;
    }
}

void ZQRLifeCycleListenerMediator::handleMapReadyForPlaceUpdate(const ZQRMapReadyForPlaceUpdateSignal&)
{
    ZQRMapView* mapView = getMapView();
    // Without a map view the method ends here, before the reply as well, since the reply needs the
    // view as its sender.
    if (!mapView)
        return;
    if (const std::shared_ptr<ZQRLifeCycleListener> listener = mLifeCycleListener.lock()) {
        // The host may change places from inside these calls; they act before place data is completed.
        if (listener->mMapReadyForPlaceUpdate)
            listener->mMapReadyForPlaceUpdate(*mapView);
        if (listener->mMapDidInitializeEngine)
            listener->mMapDidInitializeEngine(*mapView);
    }
    // Stays outside the listener block, so that it is posted with no listener too, and after both
    // callbacks, so that place changes made in them come before the reply.
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRMapReadyForPlaceUpdateReplySignal>(), mapView);
}
