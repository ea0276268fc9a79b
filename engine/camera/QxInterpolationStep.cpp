/*
 * Places the camera on its path: apply() samples position and orientation at mTime, converts the
 * orientation through poseOrientation() and then compares the result with the old pose.
 */
#include "camera/QxInterpolationStep.h"

#include "camera/QxCameraPose.h"
#include "foundation/QxMatrix.h"

#include <cmath>

namespace {

// Row r of the rotation of q (the matrix constructor stores it transposed).
QxVec3f rotationRow(const QxQuatf& q, int r)
{
    const QxMatrix4f m(q);
    return QxVec3f(m[4 * r], m[4 * r + 1], m[4 * r + 2]);
}

} // namespace

QxQuatf QxInterpolationStep::poseOrientation(const QxQuatf& lookAt)
{
    const QxVec3f up = rotationRow(lookAt, 1);
    const QxVec3f direction = rotationRow(lookAt, 2);
    // The order of the cross product sets the sign: direction (0, 1, 0) and up (0, 0, 1) give
    // right (1, 0, 0).
    const QxVec3f right = direction.cross(up);
    const float m[3][3] = {
        {right[0], right[1], right[2]}, {direction[0], direction[1], direction[2]}, {up[0], up[1], up[2]}};
    const QxQuatf q = QxQuatf::fromRotation(m);
    const float length = q.length();
    return QxQuatf(q.x() / length, q.y() / length, q.z() / length, q.w() / length);
}

bool QxInterpolationStep::apply(QxCameraState& pose)
{
    const QxVec3f oldPosition = pose.mPosition;
    const QxQuatf oldOrientation = pose.mOrientation;
    pose.mPosition = mReversed ? mPath.getReversePosition(mTime) : mPath.getPosition(mTime);
    pose.mOrientation =
        poseOrientation(mReversed ? mPath.getReverseOrientation(mTime) : mPath.getOrientation(mTime));
    // Both flags are set even when the comparison below finds no visible move and returns false.
    pose.mPositionChanged = true;
    pose.mOrientationChanged = true;

    double squaredDistance = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double d = double(pose.mPosition[i]) - double(oldPosition[i]);
        squaredDistance += d * d;
    }
    // The limit applies to the square, so it matches a distance of about 0.0032 scene units.
    if (squaredDistance >= 1e-5)
        return true;
    for (int i = 0; i < 4; ++i)
        if (std::fabs(pose.mOrientation[i] - oldOrientation[i]) >= 1e-6f)
            return true;
    return false;
}
