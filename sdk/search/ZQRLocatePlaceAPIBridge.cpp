/*
 * Turns a host's call for a search into a request signal and the matching answer back into a call
 * on the host's callback. The component id ties the two together: it goes out with the request,
 * and an answer for another id is ignored. One weakly held callback is the only state between
 * them.
 */
#include "sdk/search/ZQRLocatePlaceAPIBridge.h"

#include "framework/ZQRSearchViewCallback.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRMapRequestSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/search/ZQRLocatePlaceFinishSignal.h"
#include "sdk/search/ZQRLocatePlaceRequestSignal.h"

ZQRLocatePlaceAPIBridge::ZQRLocatePlaceAPIBridge(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    load();
}

void ZQRLocatePlaceAPIBridge::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRLocatePlaceAPIBridge>().handles(&ZQRLocatePlaceAPIBridge::handleLocatePlaceFinish);
}

// The callback is stored before the request goes out, so it is in place whenever the answer comes.
void ZQRLocatePlaceAPIBridge::showSearchViewWithTitle(const std::string& title,
                                                      std::shared_ptr<ZQRSearchViewCallback> callback)
{
    mCallback = callback;
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRLocatePlaceRequestSignal>(getID(), title), mapView);
}

void ZQRLocatePlaceAPIBridge::handleLocatePlaceFinish(const ZQRLocatePlaceFinishSignal& signal)
{
    ZQRMapView* mapView = getMapView();
    if (!mapView || !signal.isFor(getID()))
        return;
    // Posted ahead of the callback check, so the map is asked for even when the host has let its
    // callback go.
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRMapRequestSignal>(), mapView);
    // Taken before the call: the callback runs once, and may start another search from inside.
    const std::shared_ptr<ZQRSearchViewCallback> callback = mCallback.lock();
    mCallback.reset();
    if (!callback)
        return;
    const std::optional<std::string>& placeID = signal.getMPlaceID();
    if (placeID && !placeID->empty()) {
        if (callback->mSearchViewDidSelectPlaceID)
            callback->mSearchViewDidSelectPlaceID(*mapView, *placeID);
    } else if (callback->mSearchViewDidCancel) {
        callback->mSearchViewDidCancel(*mapView);
    }
}
