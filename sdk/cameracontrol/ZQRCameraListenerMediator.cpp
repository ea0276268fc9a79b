/*
 * Passes camera context updates on to the host's listener: one handler stores the listener that
 * its signal carries, the other locks it and calls mMapCameraDidMove with the map view. The weak
 * pointer is the state they share, so updates that come before a listener do nothing.
 */
#include "sdk/cameracontrol/ZQRCameraListenerMediator.h"

#include "framework/ZQRCameraListener.h"
#include "framework/ZQRMapView.h"
#include "sdk/camera/ZQRCameraListenerSignal.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/loading/ZQRCameraContextUpdateSignal.h"

ZQRCameraListenerMediator::ZQRCameraListenerMediator(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    load();
}

void ZQRCameraListenerMediator::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRCameraListenerMediator>()
        .handles(&ZQRCameraListenerMediator::handleCameraListener)
        .handles(&ZQRCameraListenerMediator::handleCameraContextUpdate);
}

void ZQRCameraListenerMediator::handleCameraListener(const ZQRCameraListenerSignal& signal)
{
    mCameraListener = signal.getMCameraListener();
}

void ZQRCameraListenerMediator::handleCameraContextUpdate(const ZQRCameraContextUpdateSignal&)
{
    // Kept alive for the call: the listener may clear itself from inside.
    const std::shared_ptr<ZQRCameraListener> listener = mCameraListener.lock();
    ZQRMapView* mapView = getMapView();
    // A listener may leave mMapCameraDidMove empty, so the callback is tested as well as the
    // pointers.
    if (!listener || !mapView || !listener->mMapCameraDidMove)
        return;
    listener->mMapCameraDidMove(*mapView);
}
