/*
 * Searches by hanging lists of sought targets on nodes, under the visitor's own tag, and handing
 * them down as the walk descends. attach() must seed the root first, because a node without such a
 * list is not entered or evaluated. Groups hand the same list object to their children, while
 * paged tiles sort the targets into new lists for the children that can hold them. At a drawable a
 * target's element number becomes a position in the model's batches, stored in mResults.
 */
#include "tiles/QxSpatialReferenceSearchVisitor.h"

#include "layerdata/QxSpatialReferenceContext.h"
#include "objects/QxVisual.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "tiles/QxPagedLOD.h"
#include "tiles/QxQuadtreeLayout.h"
#include "tiles/QxTileContext.h"

#include <vector>

QxSpatialReferenceSearchContext::QxSpatialReferenceSearchContext(
    const std::list<QxSpatialReferenceTarget>& targets)
    : mTargets(targets)
{}

QxSpatialContext* QxSpatialReferenceSearchContext::clone() const
{
    return new QxSpatialReferenceSearchContext(mTargets);
}

void QxSpatialReferenceSearchContext::install(QxSpatial*, const QxSpatialTag&) {}

void QxSpatialReferenceSearchContext::uninstall(QxSpatial*) {}

QxSpatialReferenceSearchVisitor::QxSpatialReferenceSearchVisitor(
    const std::list<QxSpatialReferenceTarget>& targets, QxSpatialTagMap& tagMap)
    : QxNodeVisitor(eTraverseAllChildren, eBreadthFirst),
      mOwnTag(tagMap.getOrCreateTag("QxSpatialReferenceSearchVisitor")),
      mReferenceTag(tagMap.getOrCreateTag("spatialReference")), mTargets(targets)
{}

QxSpatialReferenceSearchVisitor::~QxSpatialReferenceSearchVisitor() = default;

QxSpatialReferenceSearchContext* QxSpatialReferenceSearchVisitor::searchContextOf(const QxSpatial& node) const
{
    // The tag only yields the base type, so the virtual cast makes sure that what is stored there
    // is a search context; a null result means that nothing is sought here.
    QxSpatialContext* context = node.getContext(mOwnTag);
    return context ? context->asSpatialReferenceSearchContext() : nullptr;
}

void QxSpatialReferenceSearchVisitor::attach(QxSpatial& node)
{
    node.setContext(mOwnTag, new QxSpatialReferenceSearchContext(mTargets));
}

bool QxSpatialReferenceSearchVisitor::enter(QxNode& group)
{
    QxSpatialReferenceSearchContext* context = searchContextOf(group);
    if (!context)
        return false;
    // The children get this one object, not copies of it, so a change to its list through one
    // child would show at its siblings too.
    for (const QxRefPtr<QxSpatial>& child : group.getChildren())
        if (child)
            child->setContext(mOwnTag, context);
    return true;
}

void QxSpatialReferenceSearchVisitor::leave(QxNode& group)
{
    if (group.hasContext(mOwnTag))
        group.setContext(mOwnTag, nullptr);
}

bool QxSpatialReferenceSearchVisitor::enter(QxPagedLOD& node)
{
    QxSpatialReferenceSearchContext* context = searchContextOf(node);
    if (!context)
        return false;
    const QxTileContext* tile = node.getTileContext();
    const QxSpatialLayout* layout = tile ? tile->getLayout() : nullptr;
    // A negative index has to be turned away before the cast below, which would make 4294967295 of
    // -1.
    if (!layout || tile->getIndex() < 0) {
        // A node the walk does not enter is not left either: its context goes now.
        node.setContext(mOwnTag, nullptr);
        return false;
    }
    const uint32_t index = static_cast<uint32_t>(tile->getIndex());
    bool matched = false;
    // Child tiles are numbered 4i + k + 1, so for a target in tile 9, tiles 0 and 2 pass it to
    // their fine children, tile 9 passes it to its coarse one, and tile 1 skips it.
    for (const QxSpatialReferenceTarget& target : context->getTargets()) {
        if (!node.hasTag(QxSpatialTag(target.mTag)))
            continue;
        std::vector<QxRefPtr<QxSpatial>> children;
        if (index == target.mTile)
            layout->appendLowDetail(node, children);
        else if (layout->isAncestor(index, target.mTile))
            layout->appendHighDetail(node, children);
        else
            continue;
        matched = true;
        for (const QxRefPtr<QxSpatial>& child : children) {
            QxSpatialReferenceSearchContext* childContext = searchContextOf(*child);
            // An earlier target of this loop may already have given the child a list; the next one
            // is then appended to it.
            if (!childContext) {
                childContext = new QxSpatialReferenceSearchContext();
                child->setContext(mOwnTag, childContext);
            }
            childContext->getTargets().push_back(target);
        }
    }
    // No target lies in this tile or below it, so the whole subtree is skipped.
    if (!matched)
        node.setContext(mOwnTag, nullptr);
    return matched;
}

void QxSpatialReferenceSearchVisitor::apply(QxVisual& visual)
{
    QxSpatialReferenceSearchContext* context = searchContextOf(visual);
    if (!context)
        return;
    const QxSpatialContext* found = visual.getContext(mReferenceTag);
    const QxSpatialReferenceContext* reference = found ? found->asSpatialReferenceContext() : nullptr;
    const QxModel* model = visual.getModel();
    if (reference && model) {
        const auto& batches = model->getRenderBatches();
        // 64-bit sums keep the end of the range from wrapping near the 32-bit limit. With a first
        // element of 100 and 3 batches, elements 100 to 102 match, and 101 gives batch 1.
        const uint64_t first = reference->getIndex();
        const uint64_t end = first + batches.size();
        for (const QxSpatialReferenceTarget& target : context->getTargets()) {
            if (target.mTag != reference->getLayerTag() || target.mTile != reference->getPartId() ||
                target.mElement < first || target.mElement >= end)
                continue;
            mResults[target] = batches[static_cast<size_t>(target.mElement - first)];
        }
    }
    // Runs whether or not a batch was found, since leave() takes groups and not drawables.
    visual.setContext(mOwnTag, nullptr);
}

void QxSpatialReferenceSearchVisitor::apply(QxSpatial& spatial)
{
    if (spatial.hasContext(mOwnTag))
        spatial.setContext(mOwnTag, nullptr);
}
