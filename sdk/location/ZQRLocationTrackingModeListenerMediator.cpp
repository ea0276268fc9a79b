/*
 * Passes tracking-mode changes on to the host. One handler stores the listener, the other calls it
 * when a mode state signal arrives, and the stored weak pointer is all they share. Setting a
 * listener reports nothing by itself: a mode announced earlier is not repeated, so the host first
 * hears of the next change.
 */
#include "sdk/location/ZQRLocationTrackingModeListenerMediator.h"

#include "framework/ZQRLocationTrackingModeListener.h"
#include "framework/ZQRMapView.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/location/ZQRLocationTrackingModeListenerSignal.h"
#include "sdk/location/ZQRLocationTrackingModeStateSignal.h"

ZQRLocationTrackingModeListenerMediator::ZQRLocationTrackingModeListenerMediator(ZQRMapView* mapView,
                                                                                 const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{}

void ZQRLocationTrackingModeListenerMediator::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRLocationTrackingModeListenerMediator>()
        .handles(&ZQRLocationTrackingModeListenerMediator::handleLocationTrackingModeListener)
        .handles(&ZQRLocationTrackingModeListenerMediator::handleLocationTrackingModeState);
}

void ZQRLocationTrackingModeListenerMediator::handleLocationTrackingModeListener(
    const ZQRLocationTrackingModeListenerSignal& signal)
{
    // The signal's getter locks its weak pointer, and the result goes back into a weak one, so
    // ownership stays with the host. A listener freed before delivery arrives as null and still
    // replaces the previous one.
    mLocationTrackingModeListener = signal.getMLocationTrackingModeListener();
}

void ZQRLocationTrackingModeListenerMediator::handleLocationTrackingModeState(
    const ZQRLocationTrackingModeStateSignal& signal)
{
    // Kept alive for the call: the listener may clear itself from inside.
    const std::shared_ptr<ZQRLocationTrackingModeListener> listener = mLocationTrackingModeListener.lock();
    ZQRMapView* mapView = getMapView();
    // The listener has to be tested before its callback is read; a host may leave that callback
    // unset.
    if (!listener || !mapView || !listener->mMapDidUpdateLocationTrackingMode)
        return;
    listener->mMapDidUpdateLocationTrackingMode(*mapView, signal.getMLocationTrackingMode());
}
