/*
 * Turns stored finger positions into heading and pitch changes, or carries on the last speeds
 * while coasting, and sends both through one rotation step that places the camera around the
 * pivot. begin() only records fingers; apply() compares them with those of the step before. The
 * rotation step also derives the speeds from the change it made and the time since the last step,
 * and coasting feeds on those, so setTime() has to come before apply().
 */
#include "manipulators/QxTwoFingerRotationTracker.h"

#include "camera/QxCameraRotations.h"
#include "cameramodifiers/QxCameraState.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float mscPi = 3.14159265f;
constexpr float mscHalfPi = 1.57079633f;
// The smallest turn per step that keeps a coasting orbit going.
constexpr double mscCoastThreshold = 0.002;

} // namespace

QxTwoFingerRotationTracker::QxTwoFingerRotationTracker(bool fixedPitch, bool measureAlways, bool useFingerAngle)
    : mFixedPitch(fixedPitch), mPitchCeiling(mscHalfPi), mMaxPitch(mscHalfPi), mMeasureAlways(measureAlways),
      mUseFingerAngle(useFingerAngle)
{}

void QxTwoFingerRotationTracker::begin(const QxVec2f& a, const QxVec2f& b)
{
    if (!mTarget)
        return;
    mFingerA = a;
    mFingerB = b;
    // Later calls only refresh the fingers; overwriting the previous ones too would lose the
    // motion since the last applied step.
    if (mActive)
        return;
    mLastTime = mTime;
    mCoasting = false;
    mActive = true;
    float angle = 0.0f;
    mHasPreviousLine = lineAngle(a, b, angle);
    mPreviousAngle = mHasPreviousLine ? angle : 0.0f;
    mPreviousA = a;
    mPreviousB = b;
}

void QxTwoFingerRotationTracker::setLimits(float min, float max)
{
    // Limits of -1.2 and 0.5 become about 0.371 and 2.071. The ceiling used for clamping picks up
    // a new maximum in reset().
    mMinPitch = std::max(0.0f, min + mscHalfPi);
    mMaxPitch = std::min(mscPi, max + mscHalfPi);
}

void QxTwoFingerRotationTracker::startCoasting(double time)
{
    mCoasting = true;
    mCoastStartTime = mTime = time;
    mPitchVelocity *= 0.3;
    mHeadingVelocity = std::max(-7.0, std::min(7.0, mHeadingVelocity));
}

void QxTwoFingerRotationTracker::stopCoasting()
{
    mCoasting = false;
    mHeadingVelocity = 0.0;
    mPitchVelocity = 0.0;
}

void QxTwoFingerRotationTracker::reset()
{
    mActive = false;
    mPreviousAngle = 0.0f;
    mHasPreviousLine = false;
    mFingerA = mFingerB = QxVec2f();
    mPitchInitPending = true;
    mPitchCeiling = mMaxPitch;
    mHeading = 0.0f;
    mCoasting = false;
    mCoastStartTime = 0.0;
    mTime = 0.0;
}

bool QxTwoFingerRotationTracker::apply(QxCameraState& state)
{
    // Unless measured at every step, the distance is held once the first finger step clears the
    // pending flag, so rounding cannot make the orbit drift in or out.
    if ((mMeasureAlways || mPitchInitPending) && mPivotSet)
        mDistance = (state.mPosition - mPivot).length();
    if (!mTarget || !mPivotSet || !(mActive || mCoasting) || !(mDistance >= 0.001f))
        return false;

    // Fingers on one spot have no line: the heading then stays as it was, and the turn starts from the line
    // that the fingers make once they part, not from an angle of nothing.
    float angle = mPreviousAngle;
    const bool hasLine = lineAngle(mFingerA, mFingerB, angle);
    const float turn = hasLine && mHasPreviousLine ? angle - mPreviousAngle : 0.0f;
    const float headingChange = mUseFingerAngle ? turn : 1.5f * (mPreviousA[0] - mFingerA[0]);
    if (hasLine) {
        mPreviousAngle = angle;
        mHasPreviousLine = true;
    }

    const QxVec3f angles = state.mOrientation.toEulerAngles(4);
    mHeading = angles[0];
    mHeadingValid = true;

    if (mCoasting) {
        const double dt = mTime - mLastTime;
        const double h = mHeadingVelocity * dt;
        const double p = mPitchVelocity * dt;
        if (std::fabs(h) < mscCoastThreshold && std::fabs(p) < mscCoastThreshold) {
            stopCoasting();
            return false;
        }
        // At a speed of 1 and a step of 0.02 s, h is 0.02, the turn 0.018, and rotate() stores 0.9
        // as the next speed. An axis under the threshold gets 0 and stays still while the other
        // goes on.
        const double nextH = 0.9 * h, nextP = 0.9 * p;
        rotate(state, std::fabs(nextH) < mscCoastThreshold ? 0.0f : float(nextH),
               std::fabs(nextP) < mscCoastThreshold ? 0.0f : float(nextP));
        return true;
    }

    if (mPitchInitPending) {
        mPitchInitPending = false;
        // With a maximum of 1.57 and a camera at 1.8, the ceiling becomes 1.8; otherwise the first
        // vertical move would snap the pitch to 1.57.
        if (angles[1] > mMaxPitch)
            mPitchCeiling = angles[1];
    }
    const float pitchChange =
        mFixedPitch ? 0.0f : mscPi * ((mPreviousA[1] + mPreviousB[1]) * 0.5f - (mFingerA[1] + mFingerB[1]) * 0.5f);
    rotate(state, headingChange, pitchChange);
    mPreviousA = mFingerA;
    mPreviousB = mFingerB;
    return true;
}

void QxTwoFingerRotationTracker::rotate(QxCameraState& state, float headingChange, float pitchChange)
{
    double dt = mTime - mLastTime;
    const float pitch = state.mOrientation.toEulerAngles(4)[1];
    float newPitch = pitch;
    if (!mFixedPitch && pitchChange != 0.0f) {
        newPitch = pitch - pitchChange;
        // From 1.5 with a ceiling of 1.57, a change of -0.2 asks for 1.7, gets 1.57 and is
        // recorded as -0.07.
        const float limit = newPitch < mMinPitch ? mMinPitch : newPitch > mPitchCeiling ? mPitchCeiling : newPitch;
        if (limit != newPitch) {
            newPitch = limit;
            // The change actually made, so that coasting goes on the same way and does not bounce back.
            pitchChange = pitch - limit;
        }
    }
    mHeading -= headingChange;
    state.mOrientation = QxCameraRotations::fromEulerAngles(mHeading, newPitch, 0.0f);
    state.mOrientationChanged = true;
    // Computed from the orientation just set, so the order matters.
    state.mPosition = mPivot - viewDirection(state.mOrientation) * mDistance;
    state.mPositionChanged = true;
    // Two steps at one time (or a clock that went back) would give no speed or an unbounded one.
    if (!(dt > 1e-6))
        dt = 1.0 / 30.0;
    mHeadingVelocity = headingChange / dt;
    mPitchVelocity = pitchChange / dt;
    mLastTime = mTime;
}
