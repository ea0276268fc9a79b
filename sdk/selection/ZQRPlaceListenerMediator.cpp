/*
 * Stands between the selection signals and the host's callback. One handler keeps the current
 * listener; the other calls it synchronously, then posts its verdict as a reply. The host
 * therefore has decided before the reply is queued.
 */
#include "sdk/selection/ZQRPlaceListenerMediator.h"

#include "framework/ZQRMapView.h"
#include "framework/ZQRPlaceListener.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/places/ZQRPlaceListenerSignal.h"
#include "sdk/selection/ZQRDidSelectPlaceMediatorReplySignal.h"
#include "sdk/selection/ZQRDidSelectPlaceMediatorRequestSignal.h"

ZQRPlaceListenerMediator::ZQRPlaceListenerMediator(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    load();
}

void ZQRPlaceListenerMediator::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRPlaceListenerMediator>()
        .handles(&ZQRPlaceListenerMediator::handlePlaceListener)
        .handles(&ZQRPlaceListenerMediator::handleDidSelectPlaceMediatorRequest);
}

void ZQRPlaceListenerMediator::handlePlaceListener(const ZQRPlaceListenerSignal& signal)
{
    mPlaceListener = signal.getMPlaceListener();
}

void ZQRPlaceListenerMediator::handleDidSelectPlaceMediatorRequest(
    const ZQRDidSelectPlaceMediatorRequestSignal& signal)
{
    // The map view is both the first argument of the host's operation and the sender of the reply,
    // so without it the request ends here.
    ZQRMapView* mapView = getMapView();
    if (!mapView)
        return;
    // False is the answer whenever no operation is called. The host receives the position as a
    // pointer into the signal, or null without one, so it is only good during the call.
    bool consume = false;
    // Kept alive for the call: the host may clear its listener from inside.
    if (const std::shared_ptr<ZQRPlaceListener> listener = mPlaceListener.lock();
        listener && listener->mMapDidSelectPlace)
        consume = listener->mMapDidSelectPlace(*mapView, signal.getPlaceID(),
                                               signal.getPosition() ? &*signal.getPosition() : nullptr);
    // The reply repeats the identifier and position, so its receiver need not remember the
    // request.
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRDidSelectPlaceMediatorReplySignal>(signal.getPlaceID(), signal.getPosition(), consume),
        mapView);
}
