#include "bytearrays/QxByteArray.h"
#include "objects/QxObjectSerializers.h"
#include "renderer/QxCTMBuffer.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxVertexBuffer.h"
#include "serializers/QxArchiveReadContext.h"

using QxPropertyReading::readObjectOf;

namespace {

// A compressed geometry is stored as its stream alone when it has one; a mesh buffer without a stream (what
// the codec could not store) would lose the mesh, so the buffers are written instead.
void writeGeometry(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    auto& geometry = static_cast<QxGeometry&>(object);
    QxCTMBuffer* compressed = geometry.isCompressed() ? geometry.getCTMBuffer() : nullptr;
    const bool hasStream = compressed && compressed->getData();
    node.addValue("primitiveType", static_cast<int32_t>(geometry.getPrimitiveType()));
    node.addValue("hasCTMBuffer", hasStream);
    if (hasStream) {
        node.addObject("CTMBuffer", compressed, context);
        return;
    }
    node.addOptionalObject("hasVertexBuffer", "vertexBuffer", geometry.getVertexBuffer(), context);
    node.addOptionalObject("hasIndexBuffer", "indexBuffer", geometry.getIndexBuffer(), context);
}

// A buffer object of another class is ignored (the geometry goes without it); the flags must be Bools. A
// "CTMBuffer" entry must hold a mesh buffer; one that does not decode gives a geometry without buffers.
bool readGeometry(QxObject& object, QxArchiveReadContext& context)
{
    auto& geometry = static_cast<QxGeometry&>(object);
    int32_t type = 0;
    bool hasCompressedMesh = false;
    if (!context.readValue(type) || !context.readValue(hasCompressedMesh))
        return false;
    if (hasCompressedMesh) {
        QxRefPtr<QxObject> compressed = readObjectOf(context, "CTMBuffer", "QxCTMBuffer");
        if (!compressed)
            return false;
        geometry.setFromCTMBuffer(static_cast<QxCTMBuffer*>(compressed.get()));
        return true;
    }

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

void writeCTMBuffer(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    auto& buffer = static_cast<QxCTMBuffer&>(object);
    node.addValue("usage", static_cast<int32_t>(buffer.getUsage()));
    node.addObject("data", buffer.getData(), context);
}

// The mesh decodes while it is read, usually on a load thread.
bool readCTMBuffer(QxObject& object, QxArchiveReadContext& context)
{
    int32_t usage = 0;
    if (!context.readValue(usage))
        return false;
    QxRefPtr<QxObject> data = readObjectOf(context, "data", "QxByteArray");
    if (!data)
        return false;
    static_cast<QxCTMBuffer&>(object).load(usage, QxRefPtr<QxByteArray>(static_cast<QxByteArray*>(data.get())));
    return true;
}

} // namespace

namespace QxObjectSerializers {
const QxPropertySerializer::Layout mscGeometry{"QxGeometry", 1, &writeGeometry, &readGeometry};
const QxPropertySerializer::Layout mscCTMBuffer{"QxCTMBuffer", 1, &writeCTMBuffer, &readCTMBuffer};
} // namespace QxObjectSerializers
