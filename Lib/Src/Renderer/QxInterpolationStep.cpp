/*
 * Moves a camera pose to its path's position and orientation at the current time, and reports
 * whether it visibly moved.
 */
#include "Renderer/QxInterpolationStep.h"

#include "camera/QxCameraPose.h"

#include <cmath>

bool QxInterpolationStep::evaluate(QxCameraPose& pose)
{
    const QxVec3f oldPosition = pose.mPosition;
    const QxQuatf oldOrientation = pose.mOrientation;
    pose.mPosition = mPath.getPosition(mTime);
    pose.mOrientation = mPath.getOrientation(mTime);
    pose.mPositionChanged = true;
    pose.mOrientationChanged = true;

    double squaredDistance = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double d = double(pose.mPosition[i]) - double(oldPosition[i]);
        squaredDistance += d * d;
    }
    // The distance is squared, so the limit is about 0.0032 units.
    if (squaredDistance >= 1e-5)
        return true;
    // Compared by component: q and -q count as a change although they are the same rotation.
    for (int i = 0; i < 4; ++i)
        if (std::fabs(pose.mOrientation[i] - oldOrientation[i]) >= 1e-6f)
            return true;
    return false;
}
