#pragma once
#include "sdk/camera/ZQRCameraMoveReason.h"
#include "sdk/framework/ZQRSignal.h"

#include <memory>

class ZQRAnimationCallback;
class ZQRCameraUpdate;
class ZQRSceneUpdate;

// A wish to move the camera or change the shown building and floor: a camera update, or else a scene
// update. Only the explore solver acts on it (ZQRExploreSignal is its outcome); whoever wants the camera
// moved posts this instead of moving it.
class ZQRExploreRequestSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRExploreRequestSignal";

    explicit ZQRExploreRequestSignal(std::shared_ptr<const ZQRCameraUpdate> cameraUpdate, bool animated = true)
        : ZQRSignal(mscClassName), mCameraUpdate(std::move(cameraUpdate)), mAnimated(animated)
    {}
    explicit ZQRExploreRequestSignal(std::shared_ptr<const ZQRSceneUpdate> sceneUpdate, bool animated = true)
        : ZQRSignal(mscClassName), mSceneUpdate(std::move(sceneUpdate)), mAnimated(animated)
    {}

    const std::shared_ptr<const ZQRCameraUpdate>& getMCameraUpdate() const { return mCameraUpdate; }
    void setMCameraUpdate(std::shared_ptr<const ZQRCameraUpdate> update) { mCameraUpdate = std::move(update); }
    // Read only when there is no camera update.
    const std::shared_ptr<const ZQRSceneUpdate>& getMSceneUpdate() const { return mSceneUpdate; }
    void setMSceneUpdate(std::shared_ptr<const ZQRSceneUpdate> update) { mSceneUpdate = std::move(update); }
    bool getMAnimated() const { return mAnimated; }
    void setMAnimated(bool animated) { mAnimated = animated; }
    // Seconds; 0 is the camera manager's default.
    float getMAnimationDuration() const { return mAnimationDuration; }
    void setMAnimationDuration(float seconds) { mAnimationDuration = seconds; }
    // Told when the animated move ends; may be null.
    const std::shared_ptr<ZQRAnimationCallback>& getMAnimationCallback() const { return mAnimationCallback; }
    void setMAnimationCallback(std::shared_ptr<ZQRAnimationCallback> callback)
    {
        mAnimationCallback = std::move(callback);
    }
    ZQRCameraMoveReason getMCameraMoveReason() const { return mCameraMoveReason; }
    void setMCameraMoveReason(ZQRCameraMoveReason reason) { mCameraMoveReason = reason; }

private:
    std::shared_ptr<const ZQRCameraUpdate> mCameraUpdate;
    std::shared_ptr<const ZQRSceneUpdate> mSceneUpdate;
    bool mAnimated;
    float mAnimationDuration = 0.0f;
    std::shared_ptr<ZQRAnimationCallback> mAnimationCallback;
    ZQRCameraMoveReason mCameraMoveReason = ZQRCameraMoveReason::eInternal;
};
