#pragma once

#include "foundation/QxMatrix.h"
#include "foundation/QxRefPtr.h"
#include "picking/QxIntersectVisitor.h"

class QxBoundingBox;

// The one-off pass the model library runs over a new instance whose placement is to be flattened: it
// measures, batch by batch, the box of the vertex positions carried through the rotation and scale part
// (upper-left 3x3) of the placement matrix. Geometries are shared between a prototype and all its
// instances, so the pass never writes them. Run it with root.accept(visitor) on the stack.
class QxFlattenVisitor : public QxIntersectVisitor
{
public:
    explicit QxFlattenVisitor(const QxMatrix4f& matrix);
    ~QxFlattenVisitor() override;

    using QxIntersectVisitor::apply;
    // Every render batch of the visual's model, in order.
    void apply(QxVisual& visual) override;
    // Batches without readable positions (three or four floats) give the empty box of +infinity minimum and
    // -infinity maximum.
    void intersectGeometry(QxRenderBatch* batch) override;
    void intersectTriangle(const float* a, const float* b, const float* c) override;

    const QxMatrix4f& getMatrix() const { return mMatrix; }
    // The box of the last batch measured; null before the first.
    const QxBoundingBox* getBound() const { return mBound.get(); }
    // The corners of that box as measured: an empty batch leaves them at +infinity and -infinity.
    const QxVec3f& getMin() const { return mMin; }
    const QxVec3f& getMax() const { return mMax; }

private:
    QxMatrix4f mMatrix;
    QxVec3f mMin;
    QxVec3f mMax;
    QxRefPtr<QxBoundingBox> mBound;
};
