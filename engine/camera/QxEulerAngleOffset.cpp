/*
 * Replaces the pitch of a camera orientation by splitting it into Euler angles and rebuilding it
 * with the negated offset.
 */
#include "camera/QxEulerAngleOffset.h"

#include "camera/QxCameraRotations.h"
#include "cameramodifiers/QxCameraState.h"

#include <cmath>

bool QxEulerAngleOffset::setOffset(float offset)
{
    if (!(mMinimum <= offset && offset <= mMaximum))
        return false;
    mOffset = offset;
    return true;
}

bool QxEulerAngleOffset::apply(QxCameraState& state)
{
    const QxVec3f angles = state.mOrientation.toEulerAngles(4);
    // The target pitch is -mOffset, so a sum near zero means it is already reached: -0.3 + 0.3.
    if (std::fabs(static_cast<double>(angles[1] + mOffset)) <= 0.000001)
        return false;
    state.mOrientation = QxCameraRotations::fromEulerAngles(angles[0], -mOffset, angles[2]);
    state.mOrientationChanged = true;
    return true;
}
