#pragma once
#include "camera/QxIAnimationCallback.h"

#include <memory>

class ZQRAnimationCallback;
class ZQRCameraManager;

// Ends a camera move when the engine's camera animation has run to its end: the camera manager goes back to
// the drag manipulator, then the host hears didFinish, once.
//
// The engine keeps this callback (and the animation) as long as the engine view lives, which can be longer
// than the camera manager: unloading a map releases the components in separate turns of the main loop. So
// both the manager and the host's callback are held weakly: once the manager is gone nothing is done, and a
// host callback the host has released is not called. Main thread
// (the engine calls onFinish from its update).
class ZQRStopCameraAnimationCallback : public QxEngine::QxIAnimationCallback
{
public:
    ZQRStopCameraAnimationCallback(std::weak_ptr<ZQRAnimationCallback> callback,
                                   std::weak_ptr<ZQRCameraManager> cameraManager);

    void onFinish(QxEngine::QxRefPtr<QxEngine::QxAnimation> animation) override;

private:
    std::weak_ptr<ZQRAnimationCallback> mCallback;
    std::weak_ptr<ZQRCameraManager> mCameraManager;
};
