/*
 * Turns finger spread into camera distance. The pivot has to be set before start, which measures
 * the distance to it once; apply then solves the same product for the distance at the current
 * spread.
 */
#include "manipulators/QxCameraMotionHelper.h"

#include "camera/QxCamera2.h"
#include "cameramodifiers/QxCameraState.h"

#include <cmath>

namespace {

// Below this, two normalised finger positions count as one spot.
constexpr float mscMinimumSpread = 1e-6f;

} // namespace

void QxCameraMotionHelper::start(const QxVec2f& a, const QxVec2f& b)
{
    if (!mCamera)
        return;
    // Stored on every call, before the active test, so that apply sees the latest fingers while
    // the measure stays that of the first.
    mFingerA = a;
    mFingerB = b;
    if (mActive)
        return;
    const float spread = (a - b).length();
    const float ratio = mCamera->getEdgeRatios()[0];
    const float invariant = 0.5f * spread * (mCamera->getPosition() - mPivot).length() * ratio;
    if (!(spread > mscMinimumSpread) || !(std::fabs(invariant) > 0.0f) || !std::isfinite(invariant))
        return;
    mInvariant = invariant;
    mActive = true;
}

void QxCameraMotionHelper::reset()
{
    QxCameraHelper::reset();
    mInvariant = 0.0f;
    mFingerA = mFingerB = QxVec2f();
    mActive = false;
}

bool QxCameraMotionHelper::apply(QxCameraState& state)
{
    if (!mPivotSet || !mActive || !mCamera)
        return false;
    const float spread = (mFingerA - mFingerB).length();
    const float ratio = mCamera->getEdgeRatios()[0];
    const QxVec3f offset = state.mPosition - mPivot;
    const float distance = offset.length();
    if (!(spread > mscMinimumSpread) || !(std::fabs(ratio) > 0.0f) || !(distance > 0.0f))
        return false;
    // With ratio 0.5, spread 0.2 and distance 100 the measure is 5; at spread 0.4 this gives 5 /
    // 0.2 / 0.5 = 50.
    const QxVec3f position = mPivot + offset / distance * (mInvariant / (0.5f * spread) / ratio);
    if (!std::isfinite(position[0]) || !std::isfinite(position[1]) || !std::isfinite(position[2]))
        return false;
    state.mPosition = position;
    state.mPositionChanged = true;
    return true;
}
