/*
 * Narrows a node or a bin down to single triangles for a subclass to test. Control runs from
 * intersect through intersectGeometries and intersectGeometry to intersectTriangle, while the
 * current visual and the two indices are kept in members for the subclass to read.
 */
#include "picking/QxIntersector.h"

#include "objects/QxVisual.h"
#include "renderbins/QxRenderBin.h"
#include "renderer/QxModel.h"
#include "renderer/QxTriangleWalk.h"

QxIntersector::QxIntersector() : mAcceptAll(true) {}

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
    // Set before the tag check, so a rejected visual also replaces the previous one.
    mVisual = visual;
    if (accepts(*visual))
        intersectGeometries(visual->getModel());
}

void QxIntersector::intersectBin(QxRenderBin& bin)
{
    bin.forEach([this](QxRenderNode& node) { intersect(QxSpatial::fromRenderNode(&node)); });
}

void QxIntersector::intersectGeometries(QxModel* model)
{
    const auto& batches = model->getRenderBatches();
    for (size_t i = 0; i < batches.size(); ++i) {
        // Empty slots are counted too, so the index stays the batch's position in the model: with
        // slot 0 empty, the first batch walked has index 1.
        mGeometryIndex = static_cast<int>(i);
        if (batches[i])
            intersectGeometry(batches[i].get());
    }
}

void QxIntersector::intersectGeometry(QxRenderBatch* batch)
{
    mPrimitiveIndex = 0;
    qxWalkTriangles(*batch, [this](int k, const float* a, const float* b, const float* c) {
        mPrimitiveIndex = k;
        intersectTriangle(a, b, c);
    });
}
