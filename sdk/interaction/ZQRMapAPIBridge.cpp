/*
 * Turns each map operation into a request signal and posts it with the component's map view as
 * sender. The camera methods share postCameraRequest and the scene methods postSceneRequest,
 * differing in the animation flag, duration and callback they pass. Nothing is kept between calls.
 */
#include "sdk/interaction/ZQRMapAPIBridge.h"

#include "sdk/camera/ZQRExploreRequestSignal.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRMapRequestSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"

namespace {

void postCameraRequest(ZQRMapView* mapView, std::shared_ptr<const ZQRCameraUpdate> cameraUpdate, bool animated,
                       float duration, std::shared_ptr<ZQRAnimationCallback> callback)
{
    // Without a view the request is dropped together with its callback, which this code does not
    // call itself.
    if (!mapView)
        return;
    auto request = std::make_shared<ZQRExploreRequestSignal>(std::move(cameraUpdate), animated);
    // Everything has to be set before the posting below, because on the main thread the handlers
    // run inside that call and read the request there.
    request->setMCameraMoveReason(ZQRCameraMoveReason::eAPI);
    request->setMAnimationDuration(duration);
    request->setMAnimationCallback(std::move(callback));
    ZQRNotificationCenter::postSyncNotificationWithSignal(std::move(request), mapView);
}

// Sets no move reason, duration or callback, so a scene request keeps the values its constructor
// gives it.
void postSceneRequest(ZQRMapView* mapView, std::shared_ptr<const ZQRSceneUpdate> sceneUpdate, bool animated)
{
    if (mapView)
        ZQRNotificationCenter::postSyncNotificationWithSignal(
            std::make_shared<ZQRExploreRequestSignal>(std::move(sceneUpdate), animated), mapView);
}

} // namespace

void ZQRMapAPIBridge::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRMapAPIBridge>();
}

void ZQRMapAPIBridge::updateCamera(std::shared_ptr<const ZQRCameraUpdate> cameraUpdate)
{
    postCameraRequest(getMapView(), std::move(cameraUpdate), false, 0.0f, nullptr);
}

void ZQRMapAPIBridge::animateCamera(std::shared_ptr<const ZQRCameraUpdate> cameraUpdate)
{
    // The same request as the longer overload makes with a duration of 0 and a null callback.
    postCameraRequest(getMapView(), std::move(cameraUpdate), true, 0.0f, nullptr);
}

void ZQRMapAPIBridge::animateCamera(std::shared_ptr<const ZQRCameraUpdate> cameraUpdate, float duration,
                                    std::shared_ptr<ZQRAnimationCallback> callback)
{
    postCameraRequest(getMapView(), std::move(cameraUpdate), true, duration, std::move(callback));
}

void ZQRMapAPIBridge::updateScene(std::shared_ptr<const ZQRSceneUpdate> sceneUpdate)
{
    postSceneRequest(getMapView(), std::move(sceneUpdate), false);
}

void ZQRMapAPIBridge::animateScene(std::shared_ptr<const ZQRSceneUpdate> sceneUpdate)
{
    postSceneRequest(getMapView(), std::move(sceneUpdate), true);
}

void ZQRMapAPIBridge::setFocusOnMap()
{
    // Unlike the requests above, this one is only queued: when the call returns on the main
    // thread, no handler has seen it yet.
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRMapRequestSignal>(), mapView);
}
