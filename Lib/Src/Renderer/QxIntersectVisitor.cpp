/*
 * Walks from a visual to its model, the model's batches and their triangles, handing each triangle
 * to the subclass's testTriangle. The current visual and batch index are kept in members on the
 * way, so a test can tell where its triangle belongs.
 */
#include "Renderer/QxIntersectVisitor.h"

#include "Renderer/QxModel.h"
#include "Renderer/QxTriangleWalk.h"
#include "objects/QxVisual.h"

QxIntersectVisitor::QxIntersectVisitor(int traversalMode)
    : QxNodeVisitor(traversalMode, eDepthFirst), mAcceptAll(true)
{}

QxIntersectVisitor::QxIntersectVisitor(const std::set<std::uint32_t>& tags, int traversalMode)
    : QxNodeVisitor(traversalMode, eDepthFirst), mTags(tags), mAcceptAll(false)
{}

QxIntersectVisitor::~QxIntersectVisitor() = default;

bool QxIntersectVisitor::accepts(const QxSpatial& node) const
{
    if (mAcceptAll)
        return true;
    // One shared tag is enough; a node without tags is refused.
    for (const QxSpatialTag& tag : node.getTags())
        if (mTags.count(tag.getValue()) != 0)
            return true;
    return false;
}

void QxIntersectVisitor::apply(QxVisual& visual)
{
    if (!visual.getModel())
        return;
    mVisual = &visual;
    if (accepts(visual))
        intersectModel(visual.getModel());
}

void QxIntersectVisitor::intersectModel(QxModel* model)
{
    const auto& batches = model->getRenderBatches();
    for (size_t i = 0; i < batches.size(); ++i) {
        // Set before the null check, so empty slots count and the index matches the position in
        // the model's list.
        mBatchIndex = static_cast<int>(i);
        if (batches[i])
            intersectGeometry(batches[i].get());
    }
}

void QxIntersectVisitor::intersectGeometry(QxRenderBatch* batch)
{
    qxWalkTriangles(*batch,
                    [this](int, const float* a, const float* b, const float* c) { testTriangle(a, b, c); });
}
