/*
 * Refreshes world transforms on the way down and bounds on the way back up. enter() handles a
 * group's transform before its children are visited, and leave() handles its bound after them.
 * Staleness travels one level at a time: a recomputed group marks its direct children, and each of
 * those does the same when its turn comes. The path update applies the same step to a single chain
 * of ancestors.
 */
#include "scene/QxTransformUpdateVisitor.h"

#include "objects/QxVisual.h"
#include "scene/QxChildBatch.h"
#include "scene/QxCullMode.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "transforms/QxTransform.h"

QxTransformUpdateVisitor::QxTransformUpdateVisitor(QxSpatialTagMap& tagMap, bool includeHidden)
    : QxNodeVisitor(eTraverseAllChildren, eDepthFirst), mCullTag(tagMap.getOrCreateTag("cull")),
      mIncludeHidden(includeHidden)
{}

// The parent's world transform must already be current, as it is multiplied in without a check.
void QxTransformUpdateVisitor::updateWorldTransform(QxSpatial& spatial)
{
    QxSpatial* parent = spatial.getParent();
    if (parent)
        spatial.editWorldTransform().setProduct(parent->getWorldTransform(), spatial.getLocalTransform());
    else
        spatial.editWorldTransform() = spatial.getLocalTransform();
    spatial.setWorldTransformDirty(false, true);
    spatial.setWorldBoundDirty(true, true);
    spatial.setUpdateBoundDirty(true);
}

void QxTransformUpdateVisitor::updateWorldTransformPath(QxSpatial& spatial)
{
    refreshPath(spatial);
}

bool QxTransformUpdateVisitor::refreshPath(QxSpatial& spatial)
{
    // Scenes are a few levels deep: the recursion goes no further than the node's depth.
    QxSpatial* parent = spatial.getParent();
    // Ancestors come first, so the product below uses a current parent. If only the middle of
    // three nodes is dirty, the root returns false, the middle is recomputed and returns true, and
    // the last follows.
    const bool stale = parent && refreshPath(*parent);
    if (!stale && !spatial.isWorldTransformDirty())
        return false;
    updateWorldTransform(spatial);
    // The child on the path is marked too, but its flag is cleared when the recursion returns to
    // it; its siblings stay marked for the next pass.
    if (QxNode* group = spatial.asNode())
        for (const auto& child : group->getChildren())
            if (child)
                child->setWorldTransformDirty(true, true);
    return true;
}

void QxTransformUpdateVisitor::updateBoundStep(QxSpatial& spatial)
{
    if (!spatial.isBoundDirty())
        return;
    spatial.updateBound();
    // Callbacks run after the recomputation, so they see the new bound.
    spatial.runUpdateBoundCallbacks(this);
    spatial.setBoundDirty(false, true);
    spatial.setUpdateBoundDirty(true);
}

void QxTransformUpdateVisitor::apply(QxSpatial& spatial)
{
    if (spatial.isWorldTransformDirty())
        updateWorldTransform(spatial);
    updateBoundStep(spatial);
}

void QxTransformUpdateVisitor::apply(QxVisual& visual)
{
    apply(static_cast<QxSpatial&>(visual));
}

bool QxTransformUpdateVisitor::enter(QxNode& node)
{
    // Returns before any flag is cleared, so a hidden subtree keeps its pending work for a pass
    // that enters it.
    if (!mIncludeHidden && qxGetCullMode(node, mCullTag) == eCullHidden)
        return false;
    if (node.isWorldTransformDirty()) {
        updateWorldTransform(node);
        for (const auto& child : node.getChildren())
            if (child)
                child->setWorldTransformDirty(true, true);
        node.setDescendantTransformDirty(false, false);
        runBatch(node);
        return true;
    }
    // A dirty bound alone is reason enough to enter, since leave() is where a group's bound is
    // recomputed.
    if (!node.isDescendantTransformDirty() && !node.isBoundDirty())
        return false;
    node.setDescendantTransformDirty(false, false);
    runBatch(node);
    return true;
}

void QxTransformUpdateVisitor::runBatch(QxNode& node)
{
    if (usesBatches())
        if (QxChildBatch* batch = node.getChildBatch())
            batch->runTransformPass(node, *this);
}

void QxTransformUpdateVisitor::leave(QxNode& node)
{
    updateBoundStep(node);
}
