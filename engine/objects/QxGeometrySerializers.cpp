#include "Renderer/QxIndexBuffer.h"
#include "Renderer/QxVertexBuffer.h"
#include "archive/QxArchiveReadContext.h"
#include "objects/QxGeometry.h"
#include "objects/QxObjectSerializers.h"

using QxPropertyReading::readObjectOf;

namespace {

// Geometries here never keep a compressed mesh, so "hasCTMBuffer" is written false.
void writeGeometry(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    auto& geometry = static_cast<QxGeometry&>(object);
    node.addValue("primitiveType", static_cast<int32_t>(geometry.getPrimitiveType()));
    node.addValue("hasCTMBuffer", false);
    node.addOptionalObject("hasVertexBuffer", "vertexBuffer", geometry.getVertexBuffer(), context);
    node.addOptionalObject("hasIndexBuffer", "indexBuffer", geometry.getIndexBuffer(), context);
}

// A buffer object of another class is ignored (the geometry goes without it); the flags must be Bools.
bool readGeometry(QxObject& object, QxArchiveReadContext& context)
{
    auto& geometry = static_cast<QxGeometry&>(object);
    int32_t type = 0;
    bool hasCompressedMesh = false;
    if (!context.readValue(type) || !context.readValue(hasCompressedMesh))
        return false;
    // A compressed mesh needs the mesh buffer class, which this engine cannot create yet: the read fails
    // rather than giving a geometry without its vertices.
    if (hasCompressedMesh)
        return false;

    bool hasBuffer = false;
    QxRefPtr<QxObject> vertexBuffer;
    QxRefPtr<QxObject> indexBuffer;
    if (!context.readValue(hasBuffer))
        return false;
    if (hasBuffer)
        vertexBuffer = readObjectOf(context, "vertexBuffer", "QxVertexBuffer");
    if (!context.readValue(hasBuffer))
        return false;
    if (hasBuffer)
        indexBuffer = readObjectOf(context, "indexBuffer", "QxIndexBuffer");
    geometry.set(type, static_cast<QxVertexBuffer*>(vertexBuffer.get()),
                 static_cast<QxIndexBuffer*>(indexBuffer.get()));
    return true;
}

} // namespace

namespace QxObjectSerializers {
const QxPropertySerializer::Layout mscGeometry{"QxGeometry", 1, &writeGeometry, &readGeometry};
} // namespace QxObjectSerializers
