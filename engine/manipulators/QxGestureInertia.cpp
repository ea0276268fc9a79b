/*
 * Lets the camera coast to a stop after a gesture. Until a start is requested, apply only records
 * poses; the request turns them into one speed and direction, and in eDecelerate mode that call
 * and later ones shift the position under constant deceleration. pushSample must supply a new time
 * before each apply, because the step is the difference of the last two.
 */
#include "manipulators/QxGestureInertia.h"

#include <algorithm>
#include <cmath>

void QxGestureInertia::pushSample(float time)
{
    mPreviousTime = mCurrentTime;
    mCurrentTime = time;
}

void QxGestureInertia::reset()
{
    mPreviousTime = mCurrentTime = 0.0f;
    mSpeed = 0.0f;
    mGliding = mStartRequested = false;
    mDirection = QxVec3f();
    mStopDistance = 0.0f;
    mStopTime = 1.0f;
    mElapsed = 0.0f;
}

void QxGestureInertia::endGlide()
{
    // Unlike reset, this keeps mStopDistance.
    mPreviousTime = mCurrentTime = 0.0f;
    mSpeed = 0.0f;
    mGliding = mStartRequested = false;
    mDirection = QxVec3f();
    mStopTime = 1.0f;
    mElapsed = 0.0f;
}

void QxGestureInertia::recordSample(const QxCameraState& state)
{
    mSamples.push_front(Sample{state, mCurrentTime});
    while (!mSamples.empty() && mCurrentTime - mSamples.back().mTime > mWindow)
        mSamples.pop_back();
}

void QxGestureInertia::computeSpeed()
{
    QxVec3f sum;
    if (!mSamples.empty()) {
        const QxVec3f origin = mSamples.back().mState.mPosition;
        // Newest samples are in front, so this runs from the second oldest to the newest,
        // weighting each offset by its share of the window.
        for (std::size_t i = mSamples.size() - 1; i-- > 0;) {
            const Sample& sample = mSamples[i];
            const double step = sample.mTime - mSamples[i + 1].mTime;
            sum += (sample.mState.mPosition - origin) * float(step / mWindow);
        }
    }
    mSamples.clear();
    const float length = sum.length();
    // Samples all at one time, or all at one place, give no motion and no direction.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        mSpeed = 0.0f;
        mDirection = QxVec3f();
        return;
    }
    mSpeed = length / mWindow;
    mDirection = sum / length;
}

bool QxGestureInertia::apply(QxCameraState& state)
{
    const float dt = mCurrentTime - mPreviousTime;
    if (std::fabs(dt) < 1e-6f)
        return false;
    if (mStartRequested) {
        mStartRequested = false;
        recordSample(state);
        computeSpeed();
        // Height shortens the glide: at height 35 the deceleration is at least 70.
        const float deceleration = std::max(mSpeed / mDuration, 2.0f * state.mPosition[2]);
        mDeceleration = deceleration;
        // Equivalent to a stopping distance under 0.05: at deceleration 40, speeds below 2 start
        // no glide.
        if (mSpeed == 0.0f || std::sqrt(0.1f * deceleration) > mSpeed) {
            endGlide();
            return false;
        }
        mStopTime = mSpeed / deceleration;
        mStopDistance = mSpeed * mSpeed / (2.0f * deceleration);
        mGliding = true;
        mElapsed += dt;
    } else {
        mElapsed += dt;
        if (!mGliding) {
            recordSample(state);
            return false;
        }
    }
    if (mMode != eDecelerate)
        return false;
    const float a = mDeceleration;
    const float v = std::max(0.0f, mSpeed - dt * a);
    // Exact distance for the speed lost: from 4 to 3 at deceleration 2 it is 7 / 4 = 1.75.
    state.mPosition += mDirection * ((mSpeed * mSpeed - v * v) / (2.0f * a));
    state.mPositionChanged = true;
    if (v >= 0.0001f)
        mSpeed = v;
    else
        endGlide();
    return true;
}
