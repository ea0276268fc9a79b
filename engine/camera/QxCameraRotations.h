#pragma once

#include "foundation/QxQuaternion.h"

namespace QxCameraRotations {

// Unit quaternion of a rotation by `angle` radians about the axis x (0), y (1) or z (2).
inline QxQuatf aboutAxis(int axis, float angle)
{
    float v[3] = {0.0f, 0.0f, 0.0f};
    v[axis] = std::sin(angle / 2.0f);
    QxQuatf q(v[0], v[1], v[2], std::cos(angle / 2.0f));
    float length = q.length();
    return QxQuatf(q.x() / length, q.y() / length, q.z() / length, q.w() / length);
}

// The orientation whose order-4 Euler angles are (heading, pitch, roll): Qy(roll) * Qx(pitch) * Qz(heading),
// normalised.
inline QxQuatf fromEulerAngles(float heading, float pitch, float roll)
{
    QxQuatf q = aboutAxis(1, roll) * aboutAxis(0, pitch) * aboutAxis(2, heading);
    float length = q.length();
    return QxQuatf(q.x() / length, q.y() / length, q.z() / length, q.w() / length);
}

} // namespace QxCameraRotations
