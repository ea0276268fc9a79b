#include "renderer/QxGeometry.h"

#include "buffers/QxDataBuffer.h"
#include "renderer/QxCTMBuffer.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxVertexBuffer.h"

#include <cstring>
#include <vector>

namespace {

// The index of corner i of a strip or fan: from the index buffer (2 or 4 bytes), else i itself; -1 when the
// buffer cannot give it.
int64_t cornerAt(const QxIndexBuffer* indices, size_t i)
{
    if (!indices)
        return int64_t(i);
    const QxDataBuffer* data = indices->getData();
    const size_t size = size_t(indices->getElementSize());
    if (!data || !data->getData() || (size != 2 && size != 4) || (i + 1) * size > data->getSize())
        return -1;
    uint32_t value = 0;
    if (size == 2) {
        uint16_t shortValue;
        std::memcpy(&shortValue, data->getData() + 2 * i, 2);
        value = shortValue;
    } else {
        std::memcpy(&value, data->getData() + 4 * i, 4);
    }
    return value;
}

// The mesh buffer stores triangle lists: a strip or a fan is listed triangle by triangle first (strip
// triangles alternate their winding back; degenerate stitching triangles are dropped), so that reading the
// list back draws the same triangles. Other primitives have no triangles to store (null, and no stream).
QxRefPtr<QxIndexBuffer> triangleListOf(int type, QxVertexBuffer* vertices, QxIndexBuffer* indices, bool& storable)
{
    storable =
        type == QxGeometry::eTriangles || type == QxGeometry::eTriangleStrip || type == QxGeometry::eTriangleFan;
    if (!storable || type == QxGeometry::eTriangles || !vertices)
        return indices;
    const size_t corners = size_t(indices ? indices->getNbIndices() : vertices->getNbVertices());
    std::vector<uint32_t> list;
    for (size_t i = 2; i < corners; ++i) {
        int64_t a = cornerAt(indices, type == QxGeometry::eTriangleFan ? 0 : i - 2);
        int64_t b = cornerAt(indices, i - 1);
        const int64_t c = cornerAt(indices, i);
        if (a < 0 || b < 0 || c < 0) {
            storable = false;
            return nullptr;
        }
        if (type == QxGeometry::eTriangleStrip && i % 2 == 1)
            std::swap(a, b);
        if (a == b || b == c || a == c)
            continue;
        list.insert(list.end(), {uint32_t(a), uint32_t(b), uint32_t(c)});
    }
    QxRefPtr<QxIndexBuffer> listed(new QxIndexBuffer(int(list.size()), 4, indices ? indices->getUsage() : 0));
    if (!list.empty())
        std::memcpy(listed->getData()->getData(), list.data(), list.size() * 4);
    return listed;
}

} // namespace

QxGeometry::QxGeometry() = default;

QxGeometry::QxGeometry(int type, QxVertexBuffer* vertexBuffer, QxIndexBuffer* indexBuffer, bool compressed)
    : mVertexBuffer(vertexBuffer), mIndexBuffer(indexBuffer), mCompressed(compressed), mType(type)
{
    if (!compressed)
        return;
    bool storable = false;
    QxRefPtr<QxIndexBuffer> list = triangleListOf(type, vertexBuffer, indexBuffer, storable);
    mCTMBuffer = storable ? new QxCTMBuffer(vertexBuffer, list.get()) : new QxCTMBuffer();
}

QxGeometry::~QxGeometry() = default;

void QxGeometry::set(int type, QxVertexBuffer* vertexBuffer, QxIndexBuffer* indexBuffer)
{
    mType = type;
    mVertexBuffer = vertexBuffer;
    mIndexBuffer = indexBuffer;
}

void QxGeometry::setFromCTMBuffer(const QxCTMBuffer* buffer)
{
    set(eTriangles, buffer ? buffer->getVertexBuffer() : nullptr, buffer ? buffer->getIndexBuffer() : nullptr);
}

QxGeometry* QxGeometry::clone() const
{
    return new QxGeometry(mType, mVertexBuffer.get(), mIndexBuffer.get(), mCompressed);
}
