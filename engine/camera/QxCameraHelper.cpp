/*
 * Supplies the geometry shared by pivot gestures: the angle of a line between two points, and the
 * view direction of an orientation.
 */
#include "camera/QxCameraHelper.h"

#include "foundation/QxMatrix.h"

#include <algorithm>
#include <cmath>

bool QxCameraHelper::lineAngle(const QxVec2f& a, const QxVec2f& b, float& angle)
{
    const QxVec2f v = a - b;
    const float length = v.length();
    if (!(length > 0.0f))
        return false;
    const float x = std::max(-1.0f, std::min(1.0f, v[0] / length));
    const float y = std::max(-1.0f, std::min(1.0f, v[1] / length));
    // The signs of x and y pick the quadrant: (-0.6, -0.8) gives -acos(-0.6), about -2.21.
    if (x > 0.0f)
        angle = y > 0.0f ? std::acos(x) : std::asin(y);
    else
        angle = y > 0.0f ? std::acos(x) : -std::acos(x);
    return true;
}

QxVec3f QxCameraHelper::viewDirection(const QxQuatf& orientation)
{
    const QxMatrix4f rotation(orientation);
    // Column 1 is the rotated +y axis, the direction an unrotated camera looks in.
    return QxVec3f(rotation(0, 1), rotation(1, 1), rotation(2, 1));
}
