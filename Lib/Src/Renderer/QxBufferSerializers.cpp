/*
 * Archives vertex and index buffers and reads them back through the two layouts at the end.
 * Writing wraps the buffer's own bytes in an array object without copying them; reading moves the
 * bytes out of the archived array into a new data buffer and assigns that to the object. Values
 * are read by position, so each reader must take them in the order its writer adds them.
 */
#include "Renderer/QxByteArray.h"
#include "Renderer/QxIndexBuffer.h"
#include "Renderer/QxRendererSerializers.h"
#include "Renderer/QxVertexBuffer.h"
#include "archive/QxArchiveReadContext.h"
#include "archive/QxFormatedArray.h"

using QxPropertyReading::readObjectOf;

namespace QxRendererSerializers {

// Moves the array's bytes into a data buffer of the given size, along with the duty to free them
// if the array had it. A size that is negative or larger than the array, or a null pointer with a
// size above zero, returns null and leaves the array untouched.
QxRefPtr<QxDataBuffer> takeArrayData(QxByteArray& array, int64_t size)
{
    if (size < 0 || size > array.getSize() || (size > 0 && !array.getData()))
        return nullptr;
    unsigned char* bytes = array.getData();
    // Ownership has to be noted before it is released, and the array emptied, so that just one of
    // the two objects frees the bytes.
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
    // Widened before multiplying: 70000 vertices of 40000 bytes make 2800000000, which a 32-bit
    // int cannot hold.
    unsigned char* bytes = bytesOf(buffer, int64_t(nbVertices) * elementSize);
    if (!bytes)
        nbVertices = 0;
    node.addValue("format", format);
    node.addValue("usage", static_cast<int32_t>(buffer.getUsage()));
    // The array borrows the bytes; the node holds it until the archive is written.
    QxRefPtr<QxFormatedArray> array(new QxFormatedArray(format, nbVertices, elementSize, bytes, false));
    node.addObject("data", array.get(), context);
}

// Fails on a missing value, a negative count, vertices without a readable format, or too few
// bytes. The target is assigned only at the end, so a failed read leaves it as it was.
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
    const int32_t nbVertices = array.getNbElements();
    // An empty buffer may come without a format; the stride then counts as 0 and the size asked
    // for is 0.
    if (nbVertices < 0 || (!format && nbVertices > 0))
        return false;
    // The size comes from the format's stride, not from the array's element size: 3 vertices of
    // stride 32 need 96 bytes, and a shorter array fails the read.
    QxRefPtr<QxDataBuffer> data =
        QxRendererSerializers::takeArrayData(array, int64_t(format ? format->getStride() : 0) * nbVertices);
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

// Always read back as 16-bit indices, whatever element size the array carries; an array with fewer bytes
// than that fails the read.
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
    // A negative count gives a negative size, which is refused before the array is touched. For 6
    // indices 12 bytes are taken.
    QxRefPtr<QxDataBuffer> data = QxRendererSerializers::takeArrayData(array, int64_t(nbIndices) * 2);
    if (nbIndices < 0 || !data)
        return false;
    static_cast<QxIndexBuffer&>(object).assign(nbIndices, 2, usage, data);
    return true;
}

} // namespace

namespace QxRendererSerializers {
// The writer and reader paired here must change together, as the stored order is their only
// agreement.
const QxPropertySerializer::Layout mscVertexBuffer{"QxVertexBuffer", 1, &writeVertexBuffer, &readVertexBuffer};
const QxPropertySerializer::Layout mscIndexBuffer{"QxIndexBuffer", 1, &writeIndexBuffer, &readIndexBuffer};
} // namespace QxRendererSerializers
