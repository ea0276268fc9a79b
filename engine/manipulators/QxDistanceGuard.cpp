/*
 * Pulls a camera that is too near or too far back onto the nearer limit, keeping its direction
 * from the centre.
 */
#include "manipulators/QxDistanceGuard.h"

#include "cameramodifiers/QxCameraState.h"

bool QxDistanceGuard::apply(QxCameraState& state)
{
    const QxVec3f offset = state.mPosition - mCentre;
    const float distance = offset.length();
    float limit;
    if (distance > mMaximumDistance)
        limit = mMaximumDistance;
    else if (distance < mMinimumDistance)
        limit = mMinimumDistance;
    else
        return false;
    // Only a camera on the centre gets here with zero; dividing would give NaN.
    if (!(distance > 0.0f))
        return false;
    state.mPosition = mCentre + offset / distance * limit;
    state.mPositionChanged = true;
    return true;
}
