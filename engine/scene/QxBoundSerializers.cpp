/*
 * Describes how the two bound types are archived, each through a Layout that joins a type name to
 * a write and a read function. The values are read by position, without their names, so a read
 * function must ask for them in the order in which its write function adds them.
 */
#include "bounds/QxBoundingBox.h"
#include "bounds/QxBoundingSphere.h"
#include "scene/QxSceneSerializers.h"
#include "serializers/QxArchiveReadContext.h"

// The bounds' parent class "QxBound" archives nothing, so its flattened part adds no property. A bound
// takes the read values only once both were read.

namespace {

void writeSphere(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext&)
{
    // The cast is unchecked: the object must be of the type its Layout names, here and in the
    // other three functions.
    auto& sphere = static_cast<QxBoundingSphere&>(object);
    node.addValue("center", sphere.getCenter());
    node.addValue("radius", sphere.getRadius());
}

bool readSphere(QxObject& object, QxArchiveReadContext& context)
{
    QxVec3f center;
    float radius = 0.0f;
    if (!context.readValue(center) || !context.readValue(radius))
        return false;
    auto& sphere = static_cast<QxBoundingSphere&>(object);
    sphere.setCenter(center);
    sphere.setRadius(radius);
    return true;
}

void writeBox(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext&)
{
    auto& box = static_cast<QxBoundingBox&>(object);
    // Written without a validity check, so an empty box goes out with its negative extent.
    node.addValue("center", box.getCenter());
    node.addValue("extent", box.getExtent());
}

bool readBox(QxObject& object, QxArchiveReadContext& context)
{
    QxVec3f center;
    QxVec3f extent;
    if (!context.readValue(center) || !context.readValue(extent))
        return false;
    auto& box = static_cast<QxBoundingBox&>(object);
    box.setCenter(center);
    box.setExtent(extent);
    return true;
}

} // namespace

namespace QxSceneSerializers {
const QxPropertySerializer::Layout mscBoundingSphere{"QxBoundingSphere", 1, &writeSphere, &readSphere};
const QxPropertySerializer::Layout mscBoundingBox{"QxBoundingBox", 1, &writeBox, &readBox};
} // namespace QxSceneSerializers
