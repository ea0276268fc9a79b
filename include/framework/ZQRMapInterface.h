#pragma once
#include <memory>

class ZQRAnimationCallback;
class ZQRCameraUpdate;
class ZQRSceneUpdate;

// Camera and scene moves the host asks for through the map view. Main thread only.
class ZQRMapInterface
{
public:
    virtual ~ZQRMapInterface() = default;

    virtual void updateCamera(std::shared_ptr<const ZQRCameraUpdate> cameraUpdate) = 0;
    virtual void animateCamera(std::shared_ptr<const ZQRCameraUpdate> cameraUpdate) = 0;
    // `duration` in seconds; the callback (may be null) hears when the animated move ends.
    virtual void animateCamera(std::shared_ptr<const ZQRCameraUpdate> cameraUpdate, float duration,
                               std::shared_ptr<ZQRAnimationCallback> callback) = 0;
    virtual void updateScene(std::shared_ptr<const ZQRSceneUpdate> sceneUpdate) = 0;
    virtual void animateScene(std::shared_ptr<const ZQRSceneUpdate> sceneUpdate) = 0;
    virtual void setFocusOnMap() = 0;
};
