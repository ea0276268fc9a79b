#pragma once

#include "manipulators/QxCameraMotionHelper.h"
#include "manipulators/QxManipulator.h"
#include "manipulators/QxTwoFingerRotationTracker.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <set>

class QxDistanceGuard;
class QxEulerAngleOffset;
class QxGestureInertia;
class QxGuardBoxModifier;
class QxTranslationModifier;

// The "simpleTrackball" manipulator, for a camera that looks at the scene from above. One finger orbits the
// camera about a pivot: the fixed anchor when there is one, else the scene point seen at the middle of the
// window. Two fingers, once the gesture is classified (at its first move, and kept until at most one finger
// is left), pan the fixed anchor and the camera with it, pinch towards the point between them, or hold a
// two-finger trackball that moves nothing. A double tap flies the camera half-way to the tapped surface
// point. On every update a pitch speed tilts the camera and a vertical speed changes its height. After a
// one-finger drag the camera may glide on the way the drag last took it ("eInertia", measured from the poses
// of the drag's steps) and the orbit may keep turning ("eSpinInertia").
//
// Every behaviour but the one-finger orbit, the wheel and the update speeds is off until the configuration
// lists it among its features. Each event starts a pose from the camera (its roll dropped), appends the
// motion, then the distance guard, and writes the camera once.
//
// Pitches are radians, 0 level and positive looking up. Times are the engine clock's seconds
// (Qx::getElapsedSeconds), which the engine context also stamps on every event; the frame time of an update
// is the time since the update before it. Main thread only.
class QxSimpleTrackballManipulator : public QxManipulator
{
public:
    enum Feature : unsigned
    {
        eInertia = 0,
        eSpinInertia,
        eDoubleTap,
        eMultiTouch,
        ePanning,
        eTrackball,
        ePinch,
        eRayCastedAnchor,
        eGuardMinAltitude,
        eGuardDatasetBox,
        eSticky,
        eSingleTouch,
        ePan,
        eDoubleFingerPitch,
        eFeatureCount
    };

    // The classification of the current two-finger gesture.
    enum TwoFingerMode
    {
        eUndecided = 0,
        ePanMode = 1,
        ePinchMode = 2,
        eTrackballMode = 3
    };

    explicit QxSimpleTrackballManipulator(QxApplication::QxIApplication* application = nullptr);
    ~QxSimpleTrackballManipulator() override;

    std::string getName() const override { return "QxSimpleTrackballManipulator"; }
    // Reads "./simpleTrackballManipulator" under the selected dataset's node, else under the configuration's
    // root, then bounds the scene by the dataset's extent between the configured altitudes. A fixed anchor
    // replaces the distance guard with one around it; "@features" replaces every feature flag.
    void configure(QxEngine::QxSceneHost* viewer) override;
    // Touches are tracked and consumed (true); wheel and key releases are taken (true); an update answers
    // true, consumed or not, only when a speed, a spin or a glide moved something; synthetic clicks become
    // taps and double taps but answer false.
    bool handleEvent(QxInputEvent* event) override;
    // Stops the speeds, the fingers, the glide, the pinch and the orbit.
    void deactivate() override;
    // Takes the camera's pitch as its own (looking up past vertical when the camera is upside down).
    void activate() override;
    // Forwarded to the distance guard, when there is one.
    void setMinimumDistance(double distance) override;
    void setMaximumDistance(double distance) override;
    bool hasBoundingBox() const override { return true; }
    bool getSceneBoundingBox(QxVec3f& min, QxVec3f& max) const override;
    // Stored as given; the engine's layout manager is asked to place the camera again.
    bool setSceneBoundingBox(const QxVec3f& min, const QxVec3f& max) override;

    void onSingleTouchMove(const QxVec2f& current, const QxVec2f& previous, QxInputEvent* event) override;
    void onMultiTouchMove(const QxVec2f current[2], const QxVec2f previous[2], QxInputEvent* event) override;
    void onDoubleTap(QxInputEvent* event, const QxVec2f& point) override;

    // Clamped into the pitch limits; applied at the next camera write.
    void setPitch(float pitch);
    float getPitch() const { return mPitch; }
    void setPitchLimits(float min, float max);
    float getMinPitch() const { return mMinPitch; }
    float getMaxPitch() const { return mMaxPitch; }
    // Radians per second of frame time; each update turns by at most 1 radian.
    void setPitchSpeed(float speed) { mPitchSpeed = speed; }
    // Height per second at heights up to 2000; above, scaled by (height - altitude scale) / altitude scale.
    void setVerticalSpeed(float speed) { mVerticalSpeed = speed; }
    // A scale that is not positive would divide by zero; it is refused.
    void setAltitudeScale(float scale);
    float getAltitudeScale() const { return mAltitudeScale; }
    void setDoubleTapEnabled(bool enabled) { setFeature(eDoubleTap, enabled); }
    // Becomes the pivot of every orbit and the distance guard's centre, inside the guard box when there is
    // one.
    void setFixedAnchor(const QxVec3f& anchor);
    bool hasFixedAnchor() const { return mHasFixedAnchor; }
    const QxVec3f& getFixedAnchor() const { return mFixedAnchor; }

    bool hasFeature(Feature feature) const { return (mFeatures >> feature) & 1u; }
    void setFeature(Feature feature, bool enabled);
    int getTwoFingerMode() const { return mTwoFingerMode; }
    // 0 city, 1 terrain, 2 any other; nothing reads it yet.
    int getDragModel() const { return mDragModel; }
    // Null when not configured.
    const QxDistanceGuard* getDistanceGuard() const { return mDistanceGuard.get(); }
    const QxGuardBoxModifier* getGuardBox() const { return mGuardBox.get(); }
    const QxTwoFingerRotationTracker& getRotationTracker() const { return mRotationTracker; }

private:
    bool handleUpdate(QxInputEvent* event, double time);
    // The pose with its roll dropped, the pitch and heading kept.
    static void removeRoll(QxCameraPose& pose);
    void appendDistanceGuard();
    // Writes the changed pose into the camera and takes its height as the base of the vertical speed.
    void applyModifiers();
    // The scene point under the normalised window point (the fixed anchor when there is one); false
    // without a hit.
    bool findPivot(const QxVec2f& point, QxVec3f& out);
    // The nearest surface the ray from the pose position meets in the named render bins.
    bool pick(const QxVec3f& direction, const std::vector<const char*>& bins, QxVec3f& hit);
    QxVec3f viewRay(const QxVec2f& point);
    void bindTargets();
    void pan(const QxVec2f current[2], const QxVec2f previous[2], QxInputEvent* event);

    float mPitch = 0.0f;
    float mPitchSpeed = 0.0f;
    float mBaseAltitude = 35.0f;
    float mVerticalSpeed = 0.0f;
    float mAltitudeScale = 500.0f;
    float mMinPitch;
    float mMaxPitch;
    // NaN until the first update.
    double mLastUpdateTime = std::numeric_limits<double>::quiet_NaN();
    QxVec3f mSceneBoxMin;
    QxVec3f mSceneBoxMax;
    std::set<std::uint32_t> mPickTags;
    std::unique_ptr<QxDistanceGuard> mDistanceGuard;
    std::unique_ptr<QxGuardBoxModifier> mGuardBox;
    std::unique_ptr<QxEulerAngleOffset> mPitchOffset;
    std::unique_ptr<QxTranslationModifier> mTranslation;
    std::unique_ptr<QxGestureInertia> mInertia;
    QxTwoFingerRotationTracker mRotationTracker;
    QxCameraMotionHelper mMotionHelper;
    unsigned mFeatures = 0;
    bool mHasFixedAnchor = false;
    QxVec3f mFixedAnchor;
    bool mPanAnchorSet = false;
    QxVec3f mPanAnchor;
    int mTwoFingerMode = eUndecided;
    int mDragModel = 0;
    float mDragFactors[2] = {50.0f, 2.0f};
};
