#pragma once
#include "camera/ZQRViewMode.h"
#include "sdk/camera/ZQRCameraMoveReason.h"
#include "sdk/framework/ZQRSignal.h"

#include <memory>

class ZQRAnimationCallback;
class ZQRCameraUpdate;
class ZQRSceneContext;

// The outcome of an explore request: the view mode and the focused building and floor after it, and, for a
// camera request, the camera move to make. The camera manager, the layer and building managers, the markers
// and the host's map listener follow it.
class ZQRExploreSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRExploreSignal";

    // `viewMode` never eUnknown; `scene` never null (outside has a scene of its own). The reason starts as
    // eInternal; the solver sets it afterwards. `animationDuration` in seconds, 0 for the camera manager's
    // default.
    ZQRExploreSignal(ZQRViewMode viewMode, std::shared_ptr<const ZQRSceneContext> scene,
                     std::shared_ptr<const ZQRCameraUpdate> cameraUpdate, bool animated, bool moveCamera,
                     std::shared_ptr<ZQRAnimationCallback> animationCallback, float animationDuration);

    ZQRViewMode getMViewMode() const { return mViewMode; }
    const std::shared_ptr<const ZQRSceneContext>& getMScene() const { return mScene; }
    // Absent for scene requests.
    const std::shared_ptr<const ZQRCameraUpdate>& getMCameraUpdate() const { return mCameraUpdate; }
    bool getMAnimated() const { return mAnimated; }
    bool getMMoveCamera() const { return mMoveCamera; }
    const std::shared_ptr<ZQRAnimationCallback>& getMAnimationCallback() const { return mAnimationCallback; }
    float getMAnimationDuration() const { return mAnimationDuration; }
    ZQRCameraMoveReason getMCameraMoveReason() const { return mCameraMoveReason; }
    void setMCameraMoveReason(ZQRCameraMoveReason reason) { mCameraMoveReason = reason; }

    // The same object, or equal view modes, scenes, flags, durations (exactly) and reasons; the camera
    // update and the callback take no part.
    bool isEqualToSignal(const ZQRExploreSignal& other) const;

private:
    ZQRViewMode mViewMode;
    std::shared_ptr<const ZQRSceneContext> mScene;
    std::shared_ptr<const ZQRCameraUpdate> mCameraUpdate;
    bool mAnimated;
    bool mMoveCamera;
    std::shared_ptr<ZQRAnimationCallback> mAnimationCallback;
    float mAnimationDuration;
    ZQRCameraMoveReason mCameraMoveReason = ZQRCameraMoveReason::eInternal;
};
