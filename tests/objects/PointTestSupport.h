#pragma once

#include "camera/QxCamera2.h"
#include "foundation/QxMatrix.h"
#include "foundation/QxQuaternion.h"
#include "objects/QxVisual.h"
#include "support/GeometryBuilders.h"

#include <string>

// Points the camera along `direction` with `up` (perpendicular to it); the right axis completes them.
inline void orient(QxCamera2& camera, const QxVec3f& direction, const QxVec3f& up)
{
    camera.setOrientation(direction, up, direction.cross(up));
}

// A camera without roll, turned by `heading` about z and tilted by `pitch` about its right axis (radians):
// the axes of the rotation Qx(pitch) x Qz(heading) as the engine's matrices read quaternions.
inline void orientByAngles(QxCamera2& camera, float heading, float pitch)
{
    const QxQuatf q =
        QxQuatf::fromAxisAngle(QxVec3f(1, 0, 0), pitch) * QxQuatf::fromAxisAngle(QxVec3f(0, 0, 1), heading);
    const QxMatrix4f m(q);
    camera.setOrientation(QxVec3f(m[4], m[5], m[6]), QxVec3f(m[8], m[9], m[10]), QxVec3f(m[0], m[1], m[2]));
}

// A flat marker: a visual whose content spans (-halfWidth, -halfHeight, 0) to (halfWidth, halfHeight, 0).
inline QxVisual* markerQuad(const std::string& name, float halfWidth, float halfHeight)
{
    return makeVisual(name, {makeBatch("P3f",
                                       {QxVec3f(-halfWidth, -halfHeight, 0), QxVec3f(halfWidth, -halfHeight, 0),
                                        QxVec3f(halfWidth, halfHeight, 0), QxVec3f(-halfWidth, halfHeight, 0)},
                                       QxGeometry::eTriangleFan)});
}
