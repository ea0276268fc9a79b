/*
 * Places a camera from the attributes of an XML element. The position is settled first, from x and
 * y or from a converted latitude and longitude, with the height applied on top. The current axes
 * are then decomposed into yaw, pitch and roll, the attributes replace the angles they name, and
 * the axes are rebuilt from the result.
 */
#include "camera/QxCameraElement.h"

#include "camera/QxCamera2.h"
#include "foundation/QxIProjectionXform.h"
#include "maths/QxAngles.h"
#include "xml/QxXmlNode.h"

#include <algorithm>
#include <cmath>

namespace QxEngine {

bool QxCameraElement::apply(QxXmlNode selection, const QxIProjectionXform* projection, QxCamera2* camera)
{
    if (!camera || !selection.hasNext())
        return false;
    selection.next();
    const QxXmlNode& node = selection;
    QxVec3f position = camera->getPosition();
    bool changed = false;
    bool result = true;
    float x = 0.0f;
    float y = 0.0f;
    double latitude = 0.0;
    double longitude = 0.0;
    // The single & makes both reads run and requires both attributes; an x without a y falls
    // through to the geographic pair.
    if (node.getFloat("@x", x, 0.0f) & node.getFloat("@y", y, 0.0f)) {
        position[0] = x;
        position[1] = y;
        changed = true;
    } else if (node.getDouble("@lat", latitude, 0.0) & node.getDouble("@lon", longitude, 0.0)) {
        double sx = 0.0;
        double sy = 0.0;
        double sz = 0.0;
        // The conversion is made at altitude 0 and its z is dropped, so the height comes from its
        // own attribute or stays as it was.
        if (projection && projection->toXYZ(&sx, &sy, &sz, true, true, latitude, longitude, 0.0)) {
            position[0] = float(sx);
            position[1] = float(sy);
            changed = true;
        } else {
            result = false;
        }
    }
    float height = 0.0f;
    if (node.getFloat("@height", height, position[2])) {
        position[2] = height;
        changed = true;
    }
    if (changed)
        camera->setPosition(position);

    // The camera's rows (right, direction, up) are Rx(-pitch) * Rz(yaw) * Ry(roll); the default angles
    // undo exactly that composition, so that an element without angles keeps the orientation.
    const QxVec3f right = camera->getRight();
    const QxVec3f direction = camera->getDirection();
    const QxVec3f up = camera->getUp();
    // The right axis has y = -sin(yaw), so -0.5 means a yaw of 30 degrees. The clamp keeps a value
    // rounded just past 1 from making asin return NaN.
    const float sinYaw = std::clamp(-right[1], -1.0f, 1.0f);
    double yaw = std::asin(sinYaw);
    double roll = 0.0;
    double alpha = 0.0;
    // asin yields a yaw within 90 degrees either way, so its cosine is not negative and the atan2
    // calls keep their signs. Near 90 degrees both arguments of each call vanish, hence the other
    // branch.
    if (std::fabs(std::cos(yaw)) > 1e-4) {
        roll = std::atan2(right[2], right[0]);
        alpha = std::atan2(up[1], direction[1]);
    } else {
        // Pitch and roll turn about one axis here: the whole turn goes to the pitch.
        alpha = std::atan2(-direction[2], direction[0] * sinYaw);
    }
    float yawDegrees = float(yaw * mscRadiansToDegrees);
    float pitchDegrees = float(-alpha * mscRadiansToDegrees);
    float rollDegrees = float(roll * mscRadiansToDegrees);
    node.getFloat("@yaw", yawDegrees, yawDegrees);
    node.getFloat("@pitch", pitchDegrees, pitchDegrees);
    node.getFloat("@roll", rollDegrees, rollDegrees);
    const float toRadians = 0.01745329f;
    const QxQuatf qYaw = QxQuatf::fromAxisAngle(QxVec3f(0.0f, 0.0f, 1.0f), yawDegrees * toRadians);
    const QxQuatf qPitch = QxQuatf::fromAxisAngle(QxVec3f(1.0f, 0.0f, 0.0f), -pitchDegrees * toRadians);
    const QxQuatf qRoll = QxQuatf::fromAxisAngle(QxVec3f(0.0f, 1.0f, 0.0f), rollDegrees * toRadians);
    const QxQuatf q = qPitch * qYaw * qRoll;
    const float qx = q.x(), qy = q.y(), qz = q.z(), qw = q.w();
    // These rows are right, direction and up. A pitch of 90 alone gives qx = -0.707 and qw =
    // 0.707, so the direction becomes (0, 0, 1) and up becomes (0, -1, 0).
    const QxVec3f row0(1 - 2 * (qy * qy + qz * qz), 2 * (qx * qy - qz * qw), 2 * (qx * qz + qy * qw));
    const QxVec3f row1(2 * (qx * qy + qz * qw), 1 - 2 * (qx * qx + qz * qz), 2 * (qy * qz - qx * qw));
    const QxVec3f row2(2 * (qx * qz - qy * qw), 2 * (qy * qz + qx * qw), 1 - 2 * (qx * qx + qy * qy));
    camera->setOrientation(row1, row2, row0);
    return result;
}

} // namespace QxEngine
