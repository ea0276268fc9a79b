/*
 * Forwards explore changes and map taps to the host's map listener. The listener is held weakly
 * and locked for the length of a call, and a signal that finds no listener, no map view or no
 * matching callback is dropped without being kept for later.
 */
#include "sdk/mapview/ZQRMapListenerMediator.h"

#include "camera/ZQRSceneContext.h"
#include "framework/ZQRMapListener.h"
#include "framework/ZQRMapView.h"
#include "sdk/camera/ZQRExploreSignal.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/interaction/ZQRMapTapGestureSignal.h"
#include "sdk/mapview/ZQRMapListenerSignal.h"

ZQRMapListenerMediator::ZQRMapListenerMediator(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    load();
}

void ZQRMapListenerMediator::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRMapListenerMediator>()
        .handles(&ZQRMapListenerMediator::handleMapListener)
        .handles(&ZQRMapListenerMediator::handleExplore)
        .handles(&ZQRMapListenerMediator::handleMapTapGesture);
}

void ZQRMapListenerMediator::handleMapListener(const ZQRMapListenerSignal& signal)
{
    mMapListener = signal.getMMapListener();
}

void ZQRMapListenerMediator::handleExplore(const ZQRExploreSignal& signal)
{
    // Kept alive for the call: the listener may clear itself from inside.
    const std::shared_ptr<ZQRMapListener> listener = mMapListener.lock();
    ZQRMapView* mapView = getMapView();
    if (!listener || !mapView || !listener->mMapSceneDidUpdate)
        return;
    // An explore always names a scene; outside stands in should a poster leave it out.
    const std::shared_ptr<const ZQRSceneContext> scene =
        signal.getMScene() ? signal.getMScene() : ZQRSceneContext::initOutside();
    // The fallback above guarantees a scene to dereference. The local shared pointer keeps it
    // alive during the call, and the view mode reaches the host as a plain 64-bit integer.
    listener->mMapSceneDidUpdate(*mapView, *scene, static_cast<int64_t>(signal.getMViewMode()));
}

void ZQRMapListenerMediator::handleMapTapGesture(const ZQRMapTapGestureSignal& signal)
{
    const std::shared_ptr<ZQRMapListener> listener = mMapListener.lock();
    ZQRMapView* mapView = getMapView();
    if (!listener || !mapView || !listener->mMapDidReceiveTapGesture)
        return;
    // A tap without a position is still reported, with a null pointer. Otherwise the pointer leads
    // to the position held by the signal, so a host that wants it after the call has to copy it.
    listener->mMapDidReceiveTapGesture(*mapView, signal.getMPosition() ? &*signal.getMPosition() : nullptr);
}
