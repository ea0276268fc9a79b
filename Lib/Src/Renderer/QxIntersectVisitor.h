#pragma once

#include "foundation/QxRefPtr.h"
#include "scene/QxNodeVisitor.h"

#include <cstdint>
#include <set>

class QxModel;
class QxRenderBatch;

// A traversal that hands the triangles of the visuals it reaches to a test of its subclass, depth first.
// Visuals without a model are passed over; the others are tested when the visitor accepts all visuals or
// one of their tags is among its tags. Apply it with root.accept(visitor). Main thread only.
class QxIntersectVisitor : public QxNodeVisitor
{
public:
    // Tests every visual that has a model.
    explicit QxIntersectVisitor(int traversalMode);
    // Tests the visuals carrying one of these tag ids; an empty set tests none.
    QxIntersectVisitor(const std::set<std::uint32_t>& tags, int traversalMode);
    ~QxIntersectVisitor() override;

    using QxNodeVisitor::apply;
    void apply(QxVisual& visual) override;

    // Each render batch of the model in order, with the batch index set to its position.
    virtual void intersectModel(QxModel* model);
    // The batch's triangles, as qxWalkTriangles (Renderer/QxTriangleWalk.h) gives them.
    virtual void intersectGeometry(QxRenderBatch* batch);
    // The three corners of one triangle, three floats each, in the visual's own frame.
    virtual void testTriangle(const float* a, const float* b, const float* c) = 0;

    bool accepts(const QxSpatial& node) const;
    int getBatchIndex() const { return mBatchIndex; }

protected:
    std::set<std::uint32_t> mTags;
    // The visual whose model is being walked.
    QxRefPtr<QxVisual> mVisual;
    int mBatchIndex = -1;
    bool mAcceptAll;
};
