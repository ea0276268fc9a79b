#pragma once

#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxVertexBuffer.h"

#include <cstdint>
#include <cstring>

// The one way the engine walks the triangles of a render batch's geometry, shared by the intersectors and
// the intersect visitors. Include it only from sources: it brings the buffer headers with it.
//
// The position attribute (semantic 1, index 0) must be three or four floats; triangle lists, strips and fans
// are walked with 8-bit, 16-bit or 32-bit indices or none; anything else is skipped. Strip triangle k is
// (k, k+1, k+2) with its last two corners swapped for odd k, so every triangle keeps the strip's winding.
// visit(k, a, b, c) receives the triangle's number in the batch and its three corners (three floats each,
// copied out, in the visual's own frame). A triangle naming a vertex the buffer does not hold is not
// visited but keeps its number.
template <class Visit> void qxWalkTriangles(const QxRenderBatch& batch, Visit&& visit)
{
    const QxGeometry* geometry = batch.getGeometry();
    const QxVertexBuffer* vertices = geometry ? geometry->getVertexBuffer() : nullptr;
    const QxVertexFormat* format = vertices ? vertices->getFormat() : nullptr;
    if (!format || !vertices->getData())
        return;
    const QxVertexFormat::Attribute* position = format->findAttribute(QxVertexFormat::ePosition, 0);
    if (!position || (position->mType != 11 && position->mType != 12))
        return;

    const int stride = format->getStride();
    const int nbVertices = vertices->getNbVertices();
    const unsigned char* data = vertices->getData()->getData();
    // A buffer shorter than its vertex count claims is walked only as far as it holds whole vertices.
    const long available = static_cast<long>(vertices->getData()->getSize());
    const long needed = static_cast<long>(nbVertices) * stride;
    const int usableVertices =
        stride > 0 && needed > available ? static_cast<int>(available / stride) : nbVertices;

    const QxIndexBuffer* indexBuffer = geometry->getIndexBuffer();
    const unsigned char* indices = nullptr;
    int indexSize = 0;
    int count = usableVertices;
    if (indexBuffer) {
        indexSize = indexBuffer->getElementSize();
        if ((indexSize != 1 && indexSize != 2 && indexSize != 4) || !indexBuffer->getData())
            return;
        indices = indexBuffer->getData()->getData();
        count = indexBuffer->getNbIndices();
        const long indexBytes = static_cast<long>(indexBuffer->getData()->getSize());
        if (static_cast<long>(count) * indexSize > indexBytes)
            count = static_cast<int>(indexBytes / indexSize);
    }

    const int primitive = geometry->getPrimitiveType();
    int nbTriangles;
    switch (primitive) {
    case QxGeometry::eTriangles:
        nbTriangles = count / 3;
        break;
    case QxGeometry::eTriangleStrip:
    case QxGeometry::eTriangleFan:
        nbTriangles = count - 2;
        break;
    default:
        return;
    }

    auto readIndex = [&](int i) -> unsigned {
        switch (indexSize) {
        case 1:
            return indices[i];
        case 2: {
            std::uint16_t v;
            std::memcpy(&v, indices + 2 * i, 2);
            return v;
        }
        default: {
            std::uint32_t v;
            std::memcpy(&v, indices + 4 * i, 4);
            return v;
        }
        }
    };
    // Corners are copied out: a stride that is not a multiple of four leaves positions unaligned.
    auto vertexAt = [&](int i, float* corner) {
        const unsigned v = indices ? readIndex(i) : static_cast<unsigned>(i);
        if (v >= static_cast<unsigned>(usableVertices))
            return false;
        std::memcpy(corner, data + static_cast<size_t>(v) * stride + position->mOffset, 3 * sizeof(float));
        return true;
    };

    for (int k = 0; k < nbTriangles; ++k) {
        int i0, i1, i2;
        switch (primitive) {
        case QxGeometry::eTriangles:
            i0 = 3 * k;
            i1 = 3 * k + 1;
            i2 = 3 * k + 2;
            break;
        case QxGeometry::eTriangleStrip:
            i0 = k;
            i1 = (k & 1) ? k + 2 : k + 1;
            i2 = (k & 1) ? k + 1 : k + 2;
            break;
        default:
            i0 = 0;
            i1 = k + 1;
            i2 = k + 2;
            break;
        }
        float a[3], b[3], c[3];
        if (vertexAt(i0, a) && vertexAt(i1, b) && vertexAt(i2, c))
            visit(k, a, b, c);
    }
}
