/*
 * Changes the heading of a camera orientation by rebuilding it from its Euler angles.
 */
#include "camera/QxOrientationFilter.h"

#include "camera/QxCameraRotations.h"
#include "cameramodifiers/QxCameraState.h"

#include <cmath>

bool QxOrientationFilter::apply(QxCameraState& state)
{
    const QxVec3f angles = state.mOrientation.toEulerAngles(4);
    // With heading 1.0 and angle 0.5 the target is 0.5 when absolute and 1.5 when relative.
    const float target = mAbsolute ? mAngle : angles[0] + mAngle;
    if (std::fabs(static_cast<double>(angles[0]) - static_cast<double>(target)) <= 0.000001)
        return false;
    state.mOrientation = QxCameraRotations::fromEulerAngles(target, angles[1], angles[2]);
    state.mOrientationChanged = true;
    return true;
}
