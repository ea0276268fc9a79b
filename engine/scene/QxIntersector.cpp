/*
 * Breaks the model of one visual into triangles and hands each to intersectTriangle(). The path
 * runs from intersect(), which applies the tag filter, through the render batches to
 * intersectGeometry(), which decodes positions and indexes from the raw buffers. On the way
 * mCurrentNode, mGeometryIndex and mPrimitiveIndex are set, so that intersectTriangle() can tell
 * which triangle it was given. Corners are passed as stored in the vertex buffer; no node
 * transform is applied here.
 */
#include "scene/QxIntersector.h"

#include "Renderer/QxIndexBuffer.h"
#include "Renderer/QxModel.h"
#include "Renderer/QxRenderBatch.h"
#include "Renderer/QxVertexBuffer.h"
#include "objects/QxGeometry.h"
#include "objects/QxVisual.h"

#include <cstring>

QxIntersector::QxIntersector() : mAcceptAll(true) {}

// An empty set accepts no node at all, unlike the default constructor, which accepts every one.
QxIntersector::QxIntersector(const std::set<std::uint32_t>& tags) : mTags(tags), mAcceptAll(false) {}

QxIntersector::~QxIntersector() = default;

bool QxIntersector::accepts(const QxSpatial& node) const
{
    if (mAcceptAll)
        return true;
    for (const QxSpatialTag& tag : node.getTags())
        if (mTags.count(tag.getValue()) != 0)
            return true;
    return false;
}

void QxIntersector::intersect(QxSpatial* node)
{
    QxVisual* visual = node ? node->asVisual() : nullptr;
    if (!visual || !visual->getModel())
        return;
    mCurrentNode = visual;
    if (accepts(*visual))
        intersectGeometries(visual->getModel());
}

void QxIntersector::intersectGeometries(QxModel* model)
{
    const auto& batches = model->getRenderBatches();
    for (size_t i = 0; i < batches.size(); ++i) {
        // Empty batches are counted too, so the index stays the position in the model's batch
        // list.
        mGeometryIndex = static_cast<int>(i);
        if (batches[i])
            intersectGeometry(batches[i].get());
    }
}

namespace {

// Reads the index of a vertex from an index buffer of 1, 2 or 4 bytes per index.
unsigned readIndex(const unsigned char* indices, int indexSize, int i)
{
    switch (indexSize) {
    case 1:
        return indices[i];
    case 2: {
        // Copied byte by byte because the buffer need not be aligned for the wider type.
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
}

} // namespace

void QxIntersector::intersectGeometry(QxRenderBatch* batch)
{
    const QxGeometry* geometry = batch->getGeometry();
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
    // Widened before the multiplication. For example, 10 claimed vertices with a stride of 16 need
    // 160 bytes; a buffer of 100 holds 100 / 16 = 6 whole ones.
    const long needed = static_cast<long>(nbVertices) * stride;
    const int usableVertices =
        stride > 0 && needed > available ? static_cast<int>(available / stride) : nbVertices;

    const QxIndexBuffer* indexBuffer = geometry->getIndexBuffer();
    const unsigned char* indices = nullptr;
    int indexSize = 0;
    // Without an index buffer the vertices are taken in order; with one, this becomes the number
    // of indexes, cut to what its bytes hold: 10 claimed two-byte indexes in 15 bytes leave 7.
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

    int nbTriangles;
    switch (geometry->getPrimitiveType()) {
    case QxGeometry::eTriangles:
        nbTriangles = count / 3;
        break;
    case QxGeometry::eTriangleStrip:
    case QxGeometry::eTriangleFan:
        // Zero or negative for fewer than three corners, and then the loop below does not run.
        nbTriangles = count - 2;
        break;
    default:
        return;
    }

    // Corners are copied out: a stride that is not a multiple of four leaves positions unaligned.
    auto vertexAt = [&](int i, float* corner) {
        unsigned v = indices ? readIndex(indices, indexSize, i) : static_cast<unsigned>(i);
        // An index past the usable vertices drops its whole triangle, not the rest of the batch.
        if (v >= static_cast<unsigned>(usableVertices))
            return false;
        std::memcpy(corner, data + static_cast<size_t>(v) * stride + position->mOffset, 3 * sizeof(float));
        return true;
    };

    // Advances for dropped triangles as well, so it remains the triangle's number within the
    // batch.
    mPrimitiveIndex = 0;
    for (int k = 0; k < nbTriangles; ++k, ++mPrimitiveIndex) {
        int i0, i1, i2;
        switch (geometry->getPrimitiveType()) {
        case QxGeometry::eTriangles:
            i0 = 3 * k;
            i1 = 3 * k + 1;
            i2 = 3 * k + 2;
            break;
        case QxGeometry::eTriangleStrip:
            // Odd triangles swap their last two corners to keep the winding of the even ones: k =
            // 0 gives 0, 1, 2 and k = 1 gives 1, 3, 2.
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
            intersectTriangle(a, b, c);
    }
}
