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
    if (const std::shared_ptr<ZQRCameraManager> manager = mCameraManager.lock())
        manager->onCameraDidFinishMoving();
    const std::shared_ptr<ZQRAnimationCallback> callback = mCallback.lock();
    // Cleared before the call: a second end of the same animation tells the host nothing.
    mCallback.reset();
    if (callback && callback->mDidFinish)
        callback->mDidFinish();
}
