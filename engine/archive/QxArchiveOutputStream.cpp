/*
 * Writes a quaternion as four floats; readPayload for quaternions takes them back in this order,
 * so the two must change together.
 */
#include "archive/QxArchiveOutputStream.h"

#include "foundation/QxQuaternion.h"

QxArchiveOutputStream& operator<<(QxArchiveOutputStream& stream, const QxQuaternion<float>& quaternion)
{
    stream.writeFloat(quaternion.x());
    stream.writeFloat(quaternion.y());
    stream.writeFloat(quaternion.z());
    stream.writeFloat(quaternion.w());
    return stream;
}
