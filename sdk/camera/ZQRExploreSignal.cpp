/*
 * Carries the outcome of an explore request and tells whether two outcomes match. Apart from the
 * move reason, its content is fixed at construction.
 */
#include "sdk/camera/ZQRExploreSignal.h"

#include "camera/ZQRSceneContext.h"

ZQRExploreSignal::ZQRExploreSignal(ZQRViewMode viewMode, std::shared_ptr<const ZQRSceneContext> scene,
                                   std::shared_ptr<const ZQRCameraUpdate> cameraUpdate, bool animated,
                                   bool moveCamera, std::shared_ptr<ZQRAnimationCallback> animationCallback,
                                   float animationDuration)
    : ZQRSignal(mscClassName), mViewMode(viewMode), mScene(std::move(scene)),
      mCameraUpdate(std::move(cameraUpdate)), mAnimated(animated), mMoveCamera(moveCamera),
      mAnimationCallback(std::move(animationCallback)), mAnimationDuration(animationDuration)
{}

bool ZQRExploreSignal::isEqualToSignal(const ZQRExploreSignal& other) const
{
    if (this == &other)
        return true;
    // Two present scenes are compared by their identifiers, so separate objects can match. With at
    // least one missing, the pointers are compared, which is true only when both are null.
    const bool scenesEqual =
        mScene && other.mScene ? mScene->isEqualToSceneContext(*other.mScene) : mScene == other.mScene;
    return mViewMode == other.mViewMode && scenesEqual && mAnimated == other.mAnimated &&
           mMoveCamera == other.mMoveCamera && mAnimationDuration == other.mAnimationDuration &&
           mCameraMoveReason == other.mCameraMoveReason;
}
