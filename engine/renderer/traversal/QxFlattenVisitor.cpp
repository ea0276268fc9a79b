/*
 * Measures the box of a render batch's vertex positions after the upper-left 3x3 of a matrix is
 * applied. apply walks the batches of a visual's model, and intersectGeometry overwrites mMin,
 * mMax and mBound for each, so the getters describe the last batch and not a union.
 */
#include "renderer/traversal/QxFlattenVisitor.h"

#include "bounds/QxBoundingBox.h"
#include "objects/QxVisual.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxVertexCursor.h"

#include <algorithm>
#include <cstring>
#include <limits>

QxFlattenVisitor::QxFlattenVisitor(const QxMatrix4f& matrix)
    : QxIntersectVisitor(std::set<std::uint32_t>(), eTraverseAllChildren), mMatrix(matrix)
{}

QxFlattenVisitor::~QxFlattenVisitor() = default;

void QxFlattenVisitor::apply(QxVisual& visual)
{
    QxModel* model = visual.getModel();
    if (!model)
        return;
    for (const QxRefPtr<QxRenderBatch>& batch : model->getRenderBatches()) {
        mVisual = &visual;
        if (batch)
            intersectGeometry(batch.get());
    }
    mVisual = nullptr;
}

void QxFlattenVisitor::intersectGeometry(QxRenderBatch* batch)
{
    // Starting inside out lets the first vertex set both corners.
    const float inf = std::numeric_limits<float>::infinity();
    QxVec3f min(inf, inf, inf), max(-inf, -inf, -inf);

    const QxGeometry* geometry = batch ? batch->getGeometry() : nullptr;
    QxVertexBuffer* vertices = geometry ? geometry->getVertexBuffer() : nullptr;
    const QxVertexFormat* format = vertices ? vertices->getFormat() : nullptr;
    const QxVertexFormat::Attribute* position =
        format ? format->findAttribute(QxVertexFormat::ePosition, 0) : nullptr;
    const int count = vertices ? vertices->getNbVertices() : 0;
    // The last vertex needs just its 12 position bytes, not a full stride: 10 vertices of stride
    // 32 with the position at offset 0 need 9 * 32 + 0 + 12 = 300 bytes.
    if (position && (position->mType == 11 || position->mType == 12) && count > 0 && vertices->getData() &&
        format->getStride() > 0 &&
        (long long)vertices->getData()->getSize() >=
            (long long)(count - 1) * format->getStride() + position->mOffset + 12) {
        QxVertexCursor cursor(vertices);
        for (int i = 0; i < count; ++i) {
            float p[3];
            // Copied because a position in the buffer need not be aligned for float access.
            std::memcpy(p, cursor.mPosition + (long long)i * cursor.mStride, sizeof(p));
            for (int r = 0; r < 3; ++r) {
                // Column 3, the translation, takes no part, so the box stays relative to the
                // placement's origin.
                const float v = mMatrix(r, 0) * p[0] + mMatrix(r, 1) * p[1] + mMatrix(r, 2) * p[2];
                min[r] = std::min(min[r], v);
                max[r] = std::max(max[r], v);
            }
        }
    }
    mMin = min;
    mMax = max;
    mBound = new QxBoundingBox((min + max) * 0.5f, (max - min) * 0.5f);
}

// Does nothing, since intersectGeometry measures the vertices directly and does not go through
// triangles.
void QxFlattenVisitor::intersectTriangle(const float*, const float*, const float*) {}
