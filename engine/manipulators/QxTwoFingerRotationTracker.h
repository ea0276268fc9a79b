#pragma once

#include "camera/QxCameraHelper.h"

class QxCamera2;

// Orbits the camera about the pivot with two fingers, at the distance it had from the pivot, and keeps the
// orbit turning (coasting) after the fingers lift, slowing by a tenth per step until a step turns by less
// than 0.002 radians. The heading follows either the angle of the line between the fingers or the sideways
// motion of the first finger; the pitch (unless fixed) follows the fingers' mean vertical motion, a whole
// window height turning it by pi, within the pitch limits. Pitch limits are order-4 Euler pitches plus
// pi/2, i.e. measured from straight down; a camera that starts steeper than the upper limit keeps its pitch
// as the ceiling for the gesture.
//
// The manipulator calls begin() at every two-finger step (only the first call of a gesture initialises),
// setTime() before each apply(), startCoasting() when the fingers lift and reset() or stopCoasting() when
// a new touch begins. Times are seconds.
class QxTwoFingerRotationTracker : public QxCameraHelper
{
public:
    // fixedPitch: the pitch never changes. measureAlways: the pivot distance is taken at every step rather
    // than at the first after a reset. useFingerAngle: the heading follows the finger line's angle.
    QxTwoFingerRotationTracker(bool fixedPitch, bool measureAlways, bool useFingerAngle);

    // Nothing is done without a target.
    void setTarget(QxCamera2* camera) { mTarget = camera; }
    void begin(const QxVec2f& a, const QxVec2f& b);
    void setTime(double time) { mTime = time; }
    // Radians, as the pitches a manipulator configures (0 level): stored as from straight down.
    void setLimits(float min, float max);
    void startCoasting(double time);
    void stopCoasting();
    bool isActive() const { return mActive; }
    bool isCoasting() const { return mCoasting; }
    void reset() override;

    bool apply(QxCameraState& state) override;

    float getMinPitch() const { return mMinPitch; }
    float getMaxPitch() const { return mMaxPitch; }
    double getHeadingVelocity() const { return mHeadingVelocity; }
    double getPitchVelocity() const { return mPitchVelocity; }

private:
    void rotate(QxCameraState& state, float headingChange, float pitchChange);

    bool mActive = false;
    QxCamera2* mTarget = nullptr;
    QxVec2f mFingerA, mFingerB;
    QxVec2f mPreviousA, mPreviousB;
    float mPreviousAngle = 0.0f;
    // Fingers on one spot have no line to turn from.
    bool mHasPreviousLine = false;
    bool mFixedPitch;
    bool mPitchInitPending = true;
    float mPitchCeiling;
    float mMinPitch = 0.0f;
    float mMaxPitch;
    float mHeading = 0.0f;
    bool mHeadingValid = false;
    float mDistance = 0.0f;
    bool mMeasureAlways;
    bool mUseFingerAngle;
    bool mCoasting = false;
    double mCoastStartTime = 0.0;
    double mTime = 0.0;
    double mLastTime = 0.0;
    double mHeadingVelocity = 0.0;
    double mPitchVelocity = 0.0;
};
