/*
 * Narrows a scene walk step by step until requested map elements are matched to their render
 * batches. The two enter overloads prune the walk, first at layer roots, then at paged tiles. The
 * apply overload handles the drawables that remain and writes to mResults. The decisions rest on
 * contexts that nodes carry under the four tags fetched in the constructor. The request is copied,
 * so the caller's map may go away, and results add up over several walks because nothing here
 * empties them.
 */
#include "layers/QxLayerTagVisitor.h"

#include "classes/QxClassType.h"
#include "layerdata/QxSpatialReferenceContext.h"
#include "layers/QxLayer.h"
#include "layers/QxLayerContext.h"
#include "objects/QxVisual.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "tiles/QxPagedLOD.h"
#include "tiles/QxQuadtreeLayout.h"
#include "tiles/QxTileContext.h"

namespace {

// Null counts as no context. The type test comes before the as...() conversions in the methods
// below.
bool isSpatialContext(const QxSpatialContext* context)
{
    return context && context->getType()->isKindOf("QxSpatialContext");
}

} // namespace

QxLayerTagVisitor::QxLayerTagVisitor(const Request& request, QxSpatialTagMap& tagMap)
    : QxNodeVisitor(eTraverseAllChildren, eBreadthFirst), mLayerRootTag(tagMap.getOrCreateTag("layerRoot")),
      mLayerTag(tagMap.getOrCreateTag("layer")), mSpatialLayoutTag(tagMap.getOrCreateTag("spatialLayout")),
      mSpatialReferenceTag(tagMap.getOrCreateTag("spatialReference")), mRequests(request)
{}

QxLayerTagVisitor::~QxLayerTagVisitor() = default;

const QxLayerContext* QxLayerTagVisitor::layerContextOf(const QxSpatial& node, const QxSpatialTag& tag) const
{
    const QxSpatialContext* context = node.getContext(tag);
    return isSpatialContext(context) ? context->asLayerContext() : nullptr;
}

const std::map<uint32_t, std::set<uint32_t>>* QxLayerTagVisitor::requestedParts(const QxSpatial& node) const
{
    const QxLayerContext* context = layerContextOf(node, mLayerTag);
    const QxLayer* layer = context ? context->getLayer() : nullptr;
    if (!layer)
        return nullptr;
    auto found = mRequests.find(layer->getLayerNameTag());
    return found != mRequests.end() ? &found->second : nullptr;
}

// A node without a layer under "layerRoot" is entered, since layers may hang below it.
bool QxLayerTagVisitor::enter(QxNode& group)
{
    const QxLayerContext* context = layerContextOf(group, mLayerRootTag);
    if (!context || !context->getLayer())
        return true;
    return mRequests.count(context->getLayer()->getLayerNameTag()) != 0;
}

// The default is the reverse of the group overload: a paged node that can't be tied to a requested
// layer and tile is skipped with its subtree.
bool QxLayerTagVisitor::enter(QxPagedLOD& node)
{
    const std::map<uint32_t, std::set<uint32_t>>* parts = requestedParts(node);
    if (!parts)
        return false;
    const QxSpatialContext* context = node.getContext(mSpatialLayoutTag);
    const QxTileContext* tile = isSpatialContext(context) ? context->asTileContext() : nullptr;
    // Negative indexes must go before the cast: -1 would become part 4294967295.
    if (!tile || tile->getIndex() < 0)
        return false;
    const uint32_t index = static_cast<uint32_t>(tile->getIndex());
    if (parts->count(index))
        return true;
    const QxQuadtreeLayout* layout = tile->getLayout();
    if (!layout)
        return false;
    // A coarse tile may not be requested itself, yet it has to be entered to reach a requested
    // tile below it.
    for (const auto& part : *parts)
        if (layout->isAncestor(index, part.first))
            return true;
    return false;
}

void QxLayerTagVisitor::apply(QxVisual& visual)
{
    const std::map<uint32_t, std::set<uint32_t>>* parts = requestedParts(visual);
    if (!parts)
        return;
    const QxSpatialContext* context = visual.getContext(mSpatialReferenceTag);
    const QxSpatialReferenceContext* reference =
        isSpatialContext(context) ? context->asSpatialReferenceContext() : nullptr;
    if (!reference)
        return;
    auto part = parts->find(reference->getPartId());
    const QxModel* model = visual.getModel();
    if (part == parts->end() || !model)
        return;
    const auto& batches = model->getRenderBatches();
    // The 64-bit sum can't wrap: first element 4294967295 with 2 batches ends at 4294967297.
    const uint64_t first = reference->getIndex();
    const uint64_t end = first + batches.size();
    // With first element 10 and 4 batches the drawable covers 10 to 13: element 12 gives
    // batches[2], and 14 is skipped.
    for (uint32_t element : part->second) {
        if (element < first || element >= end)
            continue;
        // The layer part of the key comes from the reference information, not from the tag the
        // request was looked up with.
        const Key key{QxSpatialTag(reference->getLayerTag()), reference->getPartId(), element, -1};
        mResults[key] = batches[static_cast<size_t>(element - first)];
    }
}
