#include "bytearrays/QxByteArray.h"
#include "bytearrays/QxFormatedArray.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxRendererSerializers.h"
#include "renderer/QxVertexBuffer.h"
#include "serializers/QxArchiveReadContext.h"

using QxPropertyReading::readObjectOf;

namespace QxRendererSerializers {

QxRefPtr<QxDataBuffer> takeArrayData(QxByteArray& array, int64_t size)
{
    if (size < 0 || size > array.getSize() || (size > 0 && !array.getData()))
        return nullptr;
    unsigned char* bytes = array.getData();
    const bool owned = array.ownsData();
    array.releaseOwnership();
    array.setData(nullptr, false);
    return new QxDataBuffer(bytes, static_cast<unsigned>(size), owned, false);
}

} // namespace QxRendererSerializers

namespace {

// The buffer's bytes when it holds all `size` of them; a buffer that claims more elements than its bytes
// hold is archived empty rather than read past its end.
unsigned char* bytesOf(QxGraphicsBuffer& buffer, int64_t size)
{
    QxDataBuffer* data = buffer.getData();
    return data && size >= 0 && data->getSize() >= size ? data->getData() : nullptr;
}

void writeVertexBuffer(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    auto& buffer = static_cast<QxVertexBuffer&>(object);
    const std::string format = buffer.getFormat() ? buffer.getFormat()->toString() : std::string();
    int32_t nbVertices = buffer.getNbVertices();
    const int32_t elementSize = buffer.getElementSize();
    unsigned char* bytes = bytesOf(buffer, int64_t(nbVertices) * elementSize);
    if (!bytes)
        nbVertices = 0;
    node.addValue("format", format);
    node.addValue("usage", static_cast<int32_t>(buffer.getUsage()));
    // The array borrows the bytes; the node holds it until the archive is written.
    QxRefPtr<QxFormatedArray> array(new QxFormatedArray(format, nbVertices, elementSize, bytes, false));
    node.addObject("data", array.get(), context);
}

// The format must parse, and the array's elements must be vertices of that format: a stride other than the
// array's element size would lay the bytes out wrongly or claim bytes the array lacks.
bool readVertexBuffer(QxObject& object, QxArchiveReadContext& context)
{
    std::string formatText;
    int32_t usage = 0;
    if (!context.readValue(formatText) || !context.readValue(usage))
        return false;
    QxRefPtr<QxObject> arrayObject = readObjectOf(context, "data", "QxFormatedArray");
    if (!arrayObject)
        return false;
    auto& array = static_cast<QxFormatedArray&>(*arrayObject);
    QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString(formatText));
    if (!format)
        return false;
    const int32_t nbVertices = array.getNbElements();
    const int64_t size = QxGraphicsBuffer::getByteSize(nbVertices, array.getElementSize());
    if (size < 0 || (nbVertices > 0 && array.getElementSize() != format->getStride()))
        return false;
    QxRefPtr<QxDataBuffer> data = QxRendererSerializers::takeArrayData(array, size);
    if (!data)
        return false;
    static_cast<QxVertexBuffer&>(object).assign(format.get(), nbVertices, usage, data);
    return true;
}

void writeIndexBuffer(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    auto& buffer = static_cast<QxIndexBuffer&>(object);
    int32_t nbIndices = buffer.getNbIndices();
    const int32_t elementSize = buffer.getElementSize();
    unsigned char* bytes = bytesOf(buffer, int64_t(nbIndices) * elementSize);
    if (!bytes)
        nbIndices = 0;
    node.addValue("usage", static_cast<int32_t>(buffer.getUsage()));
    QxRefPtr<QxByteArray> array(new QxByteArray(nbIndices, elementSize, bytes, false));
    node.addObject("data", array.get(), context);
}

// Indices are read with the element size they were written with (1, 2 or 4 bytes); an empty array that
// names no such size gives 16-bit indices. Any other size, or fewer bytes than counted, fails the read.
bool readIndexBuffer(QxObject& object, QxArchiveReadContext& context)
{
    int32_t usage = 0;
    if (!context.readValue(usage))
        return false;
    QxRefPtr<QxObject> arrayObject = readObjectOf(context, "data", "QxByteArray");
    if (!arrayObject)
        return false;
    auto& array = static_cast<QxByteArray&>(*arrayObject);
    const int32_t nbIndices = array.getNbElements();
    int32_t indexSize = array.getElementSize();
    if (indexSize != 1 && indexSize != 2 && indexSize != 4) {
        if (nbIndices != 0)
            return false;
        indexSize = 2;
    }
    const int64_t size = QxGraphicsBuffer::getByteSize(nbIndices, indexSize);
    QxRefPtr<QxDataBuffer> data = size < 0 ? nullptr : QxRendererSerializers::takeArrayData(array, size);
    if (!data)
        return false;
    static_cast<QxIndexBuffer&>(object).assign(nbIndices, indexSize, usage, data);
    return true;
}

} // namespace

namespace QxRendererSerializers {
const QxPropertySerializer::Layout mscVertexBuffer{"QxVertexBuffer", 1, &writeVertexBuffer, &readVertexBuffer};
const QxPropertySerializer::Layout mscIndexBuffer{"QxIndexBuffer", 1, &writeIndexBuffer, &readIndexBuffer};
} // namespace QxRendererSerializers
