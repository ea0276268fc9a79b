#pragma once

#include "camera/QxEulerAngleOffset.h"
#include "manipulators/QxCameraMotionHelper.h"
#include "manipulators/QxManipulator.h"
#include "scene/QxSpatialTag.h"

#include <cstdint>
#include <memory>
#include <set>

class QxElevationCollisionModifier;
class QxGestureInertia;
class QxGuardBoxModifier;
class QxTranslationModifier;
class QxTwoFingerRotationTracker;
class QxXmlNode;

namespace QxEngine {
class QxManipulatorAnchor;
}

// The "Old2D" manipulator: a camera over a map seen from above. One finger drags the ground (the point
// first touched stays under the finger, the camera keeps its height); two fingers pinch toward the ground
// point at the centre of the view and, as options, turn about it or tilt the camera. A drag may glide on
// after the finger lifts (with an "inertia" element in the configuration).
//
// Every event starts the base's pose from the camera, appends modifiers (the motion first, the guard box and
// the pitch limiter last) and writes the camera once. The guard box bounds the ground point looked at, not
// the camera ("StopZ" by default). Pitches are radians, 0 level and -pi/2 straight down. A step that would
// divide by zero (a view ray parallel to the ground, fingers that did not move) is skipped, so the camera
// stays as it was. Main thread only.
class Qx2DManipulator : public QxManipulator
{
public:
    enum CollisionType : int32_t
    {
        eNone = 0,
        eModel = 1,
        eElevation = 2
    };

    explicit Qx2DManipulator(QxApplication::QxIApplication* application);
    ~Qx2DManipulator() override;

    std::string getName() const override { return "Old2D"; }
    // Reads "./qx2DManipulator" under the selected dataset's node, else under the configuration's root; takes
    // the pick tags of the visible layers; bounds the camera by the dataset's extent.
    void configure(QxEngine::QxSceneHost* viewer) override;
    bool handleEvent(QxInputEvent* event) override;
    // Forgets the touches and stops the glide, the pinch and the turn.
    void deactivate() override;
    // Takes the camera's pitch when it lies within the limits, then puts the camera inside the guard box at
    // the limiter's pitch.
    void activate() override;
    bool hasBoundingBox() const override { return true; }
    bool getSceneBoundingBox(QxVec3f& min, QxVec3f& max) const override;
    // Gives the corners to the guard box and has the layout take them into account at once.
    bool setSceneBoundingBox(const QxVec3f& min, const QxVec3f& max) override;

    void onSingleTouchMove(const QxVec2f& current, const QxVec2f& previous, QxInputEvent* event) override;
    void onMultiTouchMove(const QxVec2f current[2], const QxVec2f previous[2], QxInputEvent* event) override;

    // Tilts the camera at once; a pitch outside the limits, or the current one, is refused (not clamped).
    void setPitch(float radians);
    // "None", "Model" or "Elevation" (case matters); anything else gives eNone.
    void setCollisionType(const std::string& name);

    float getPitch() const { return mPitch; }
    float getMinPitch() const { return mPitchLimiter.getMinimum(); }
    float getMaxPitch() const { return mPitchLimiter.getMaximum(); }
    // The pitch the limiter turns the camera to.
    float getLimiterPitch() const { return mPitchLimiter.getOffset(); }
    CollisionType getCollisionType() const { return mCollisionType; }
    bool isDoubleFingerYawing() const { return mDoubleFingerYawing; }
    bool isDoubleFingerPitching() const { return mDoubleFingerPitching; }
    bool isInertiaEnabled() const { return mInertiaEnabled; }
    bool isDragging() const { return mDragging; }
    const QxVec3f& getDragAnchor() const { return mDragAnchor; }
    const std::set<std::uint32_t>& getPickTags() const { return mPickTags; }
    const QxSpatialTag& getLayoutTag() const { return mLayoutTag; }
    const QxGuardBoxModifier& getGuardBox() const { return *mGuardBox; }
    bool isPinching() const { return mPinch.isActive(); }

private:
    void readElement(const QxXmlNode& element, float altitudes[2], std::string& collision);
    void refreshPose();
    void apply();
    // The ground point (z = 0) along the ray from the pose; false for a ray that does not go down.
    bool groundPoint(const QxVec3f& ray, QxVec3f& point) const;
    bool pick(const QxVec3f& ray, QxVec3f& point) const;

    float mPitch;
    std::unique_ptr<QxTranslationModifier> mTranslation;
    std::unique_ptr<QxGuardBoxModifier> mGuardBox;
    QxEulerAngleOffset mPitchLimiter;
    std::unique_ptr<QxGestureInertia> mInertia;
    QxCameraMotionHelper mPinch;
    std::unique_ptr<QxTwoFingerRotationTracker> mRotation;
    bool mDoubleFingerYawing = false;
    bool mInertiaEnabled = false;
    bool mDragging = false;
    QxVec3f mDragAnchor;
    bool mDoubleFingerPitching = false;
    std::set<std::uint32_t> mPickTags;
    QxSpatialTag mLayoutTag;
    std::unique_ptr<QxEngine::QxManipulatorAnchor> mModelAnchor;
    std::unique_ptr<QxElevationCollisionModifier> mElevationCollision;
    CollisionType mCollisionType = eNone;
};
