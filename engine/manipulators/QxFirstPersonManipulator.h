#pragma once

#include "manipulators/QxCameraMotionHelper.h"
#include "manipulators/QxManipulator.h"
#include "manipulators/QxTwoFingerRotationTracker.h"
#include "scene/QxSpatialTag.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <set>

class QxConditionalModifier;
class QxElevationCollisionModifier;
class QxElevationProbe;
class QxEulerAngleOffset;
class QxGestureInertia;
class QxGroundHeightGuard;
class QxGuardBoxModifier;
class QxLookAtPivotHelper;
class QxOrientationFilter;
class QxRefCounted;
class QxTranslationModifier;

namespace QxEngine {
class QxManipulatorAnchor;
}

// The "3D" manipulator (its own name is "2D5"): a walker or low flyer over a city or a terrain. One finger
// walks forward and backward and turns, or (with ePan) drags the ground under it; two fingers tilt, pinch
// towards the point under them or orbit about the point under the screen's centre; the wheel moves along
// the line of sight; a double tap flies halfway to the tapped point through the interpolation manipulator
// of slot 3. The eye height, the dataset's box, a minimum altitude over the ground and a collision mode
// keep it where a walker can be. Which gestures are on is chosen by the configuration's feature list.
//
// Every event starts the pose from the camera, appends the gesture's motion, then the inertia, then the
// collision objects, then the guards, and applies the list once. Pitches are radians: 0 level, negative
// looking down. Points of touches are normalised window coordinates. Main thread only.
class QxFirstPersonManipulator : public QxManipulator
{
public:
    enum CollisionType : int32_t
    {
        eCollisionNone = 0,
        eCollisionModel = 1,
        eCollisionElevation = 2
    };
    enum DragModel : int32_t
    {
        eCity = 0,
        eTerrain = 1,
        eConstant = 2
    };

    explicit QxFirstPersonManipulator(QxApplication::QxIApplication* application);
    ~QxFirstPersonManipulator() override;

    std::string getName() const override { return "2D5"; }
    // Reads "./firstPersonManipulator" under the selected dataset's node; every attribute has a default,
    // and without the element the defaults apply (the pitch limits then stay as they were). Takes the
    // visible layers' tags as the tags that picks, probes and guards consider.
    void configure(QxEngine::QxSceneHost* viewer) override;
    bool handleEvent(QxInputEvent* event) override;
    void deactivate() override;
    // Takes the camera over: its pitch (within the limits), its position with the guards applied.
    void activate() override;
    bool hasBoundingBox() const override { return true; }
    bool getSceneBoundingBox(QxVec3f& min, QxVec3f& max) const override;
    // The box of the guard; the camera is set again through the engine's layout manager so that the
    // layout sees the change at once.
    bool setSceneBoundingBox(const QxVec3f& min, const QxVec3f& max) override;

    void onSingleTouchMove(const QxVec2f& current, const QxVec2f& reference, QxInputEvent* event) override;
    void onMultiTouchMove(const QxVec2f current[2], const QxVec2f previous[2], QxInputEvent* event) override;
    void onDoubleTap(QxInputEvent* event, const QxVec2f& point) override;

    // Sets the drag factor and threshold of the model; the guard box's margin is on for eTerrain only.
    void setDragModel(int model);
    // "None", "Model" or "Elevation" (exactly); any other name gives eCollisionNone.
    void setCollisionType(const std::string& name);
    void setCollisionType(CollisionType type) { mCollisionType = type; }
    // Radians; the current pitch is brought into them at the next update.
    void setPitchLimits(float min, float max)
    {
        mMinPitch = min;
        mMaxPitch = max;
    }
    void setAltitudeRate(float rate) { mAltitudeRate = rate; }
    const float& getPitch() const { return mPitch; }
    void setAltitudeReference(float reference) { mAltitudeReference = reference; }
    void setDragThreshold(float threshold) { mDragThreshold = threshold; }
    void setDragFactor(float factor) { mDragFactor = factor; }
    void setDragBase(float base) { mDragBase = base; }
    void setAnchorReference(QxRefCounted* reference);
    void setDoubleTapEnabled(bool enabled) { mDoubleTap = enabled; }

    // The pitch clamped to the limits; the pitch limiter is appended to the modifier list.
    void setPitch(float pitch);
    void setEyeHeight(float height);

    float getEyeHeight() const { return mEyeHeight; }
    float getMinPitch() const { return mMinPitch; }
    float getMaxPitch() const { return mMaxPitch; }
    float getDragFactor() const { return mDragFactor; }
    float getDragThreshold() const { return mDragThreshold; }
    int getDragModel() const { return mDragModel; }
    CollisionType getCollisionType() const { return mCollisionType; }
    const std::set<std::uint32_t>& getPickTags() const { return mPickTags; }
    bool hasFixedAnchor() const { return mFixedAnchorSet; }
    const QxVec3f& getFixedAnchor() const { return mFixedAnchor; }
    const QxGuardBoxModifier& getGuardBox() const { return *mGuardBox; }
    int getTwoFingerMode() const { return mTwoFingerMode; }

    // The flags of the configuration's feature list, by their tokens.
    struct Features
    {
        bool eInertia = false;
        bool eDoubleTap = false;
        bool eGuardMinAltitude = false;
        bool eGuardDatasetBox = false;
        bool eSticky = false;
        bool eSingleTouch = false;
        bool eMultiTouch = false;
        bool ePan = false;
        bool eTrackball = false;
        bool ePinch = false;
        bool eDoubleFingerPitch = false;
    };
    Features getFeatures() const;

private:
    void appendGuards();
    // Applies the list, writes what changed into the camera and starts the next event's translation from
    // zero.
    void applyModifiers();
    void moveForward(float distance);
    bool findGestureAnchor(QxEngine::QxSceneHost* viewer, const QxVec2f& screenPoint, QxVec3f& out);
    // The nearest hit along the view ray through the point, in the named bins that exist.
    bool pick(const QxVec2f& screenPoint, std::initializer_list<const char*> bins, QxVec3f& hit);
    bool updateStep(QxInputEvent* event);
    void releaseSteps(QxInputEvent* event);
    // The ground point the pan holds under the finger, and the offset that keeps it there.
    bool panOffset(const QxVec2f& current, const QxVec2f& reference, QxVec3f& offset);
    // The collision objects and guards that follow a one-finger motion.
    void appendWalkTail(QxInputEvent* event);
    void appendTwoFingerCollision(bool orbit);
    void setFeature(const std::string& token);

    float mEyeHeight = 2.0f;
    float mPitch = 0.0f;
    float mAltitude = 35.0f;
    float mAltitudeRate = 0.0f;
    float mAltitudeReference = 500.0f;
    float mDragThreshold = 0.0f;
    float mDragFactor = 1.0f;
    float mDragBase = 0.0f;
    int32_t mDragModel = eConstant;
    QxVec3f mBoxMax;
    QxVec3f mBoxMin;
    std::set<std::uint32_t> mPickTags;
    std::unique_ptr<QxElevationProbe> mElevationProbe;
    std::unique_ptr<QxGuardBoxModifier> mGuardBox;
    std::unique_ptr<QxGroundHeightGuard> mGroundGuard;
    std::unique_ptr<QxOrientationFilter> mHeadingFilter;
    std::unique_ptr<QxEulerAngleOffset> mPitchLimiter;
    std::unique_ptr<QxTranslationModifier> mTranslation;
    std::unique_ptr<QxGestureInertia> mInertia;
    std::unique_ptr<QxElevationCollisionModifier> mElevationCollision;
    std::unique_ptr<QxEngine::QxManipulatorAnchor> mModelAnchor;
    std::unique_ptr<QxConditionalModifier> mCollisionStep;
    std::unique_ptr<QxConditionalModifier> mGroundStep;
    std::unique_ptr<QxConditionalModifier> mBoxStep;
    std::unique_ptr<QxTranslationModifier> mHeightLift;
    QxTwoFingerRotationTracker mRotation;
    QxCameraMotionHelper mPinch;
    std::unique_ptr<QxLookAtPivotHelper> mLookAt;
    bool mInertiaEnabled = false;
    float mMinPitch;
    float mMaxPitch;
    bool mDoubleTap = false;
    bool mGuardMinAltitude = false;
    bool mGuardDatasetBox = false;
    bool mSticky = false;
    bool mSingleTouch = false;
    bool mMultiTouch = false;
    bool mPan = false;
    bool mTrackball = false;
    bool mPinchEnabled = false;
    bool mDoubleFingerPitch = false;
    bool mFixedAnchorSet = false;
    QxVec3f mFixedAnchor;
    CollisionType mCollisionType = eCollisionElevation;
    bool mPanAnchored = false;
    QxVec3f mPanAnchor;
    int32_t mTwoFingerMode = 0;
    QxSpatialTag mLayoutTag;
    // Engine seconds of the last update event, for the altitude rate's interval; negative before the first.
    // NaN until the first update.
    double mLastUpdateTime = std::numeric_limits<double>::quiet_NaN();
};
