#include "sdk/cameracontrol/ZQRStopCameraAnimationCallback.h"

#include "camera/QxAnimation.h"
#include "framework/ZQRAnimationCallback.h"
#include "sdk/cameracontrol/ZQRCameraManager.h"

ZQRStopCameraAnimationCallback::ZQRStopCameraAnimationCallback(std::weak_ptr<ZQRAnimationCallback> callback,
                                                               std::weak_ptr<ZQRCameraManager> cameraManager)
    : mCallback(std::move(callback)), mCameraManager(std::move(cameraManager))
{}

void ZQRStopCameraAnimationCallback::onFinish(QxEngine::QxRefPtr<QxEngine::QxAnimation>)
{
    const std::shared_ptr<ZQRAnimationCallback> callback = mCallback.lock();
    // Cleared before the call: a second end of the same animation tells the host nothing.
    mCallback.reset();
    // The manager gone, the move it made belongs to a map that is being unloaded: nobody is told.
    const std::shared_ptr<ZQRCameraManager> manager = mCameraManager.lock();
    if (!manager)
        return;
    manager->onCameraDidFinishMoving();
    if (callback && callback->mDidFinish)
        callback->mDidFinish();
}
