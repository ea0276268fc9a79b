#include "scene/QxUpdateVisitor.h"

#include "bounds/QxBound.h"
#include "objects/QxVisual.h"
#include "scene/QxChildBatch.h"
#include "scene/QxCullMode.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxTransformUpdateVisitor.h"

QxUpdateVisitor::QxUpdateVisitor(QxSpatialTagMap& tagMap, QxCamera2* camera)
    : QxNodeVisitor(eTraverseActiveChildren, eDepthFirst), mCamera(camera), mCullTag(tagMap.getOrCreateTag("cull"))
{}

void QxUpdateVisitor::beginFrame()
{
    mChanged = false;
    if (mCamera)
        mFrustum.setFromCamera(*mCamera);
}

int QxUpdateVisitor::getCullMode(const QxSpatial& spatial) const
{
    return qxGetCullMode(spatial, mCullTag);
}

bool QxUpdateVisitor::passesViewTest(QxSpatial& spatial, int cullMode)
{
    if (cullMode == eCullAlways || cullMode == eCullAlwaysSubtree || !mCullingEnabled)
        return true;
    const QxBound* bound = spatial.getUpdateBound();
    return bound && bound->isValid() && mFrustum.contains(*bound);
}

bool QxUpdateVisitor::isSettled(const QxSpatial& spatial, bool isGroup)
{
    // A leaf's subtree flags mean nothing: no pass clears them.
    if (isGroup && (spatial.hasDescendantUpdateWork() || spatial.isDescendantTransformDirty()))
        return false;
    return !spatial.hasUpdateWork() && !spatial.isWorldTransformDirty() && !spatial.isWorldBoundDirty() &&
           !spatial.isUpdateBoundDirty() && !spatial.isLocalBoundDirty();
}

void QxUpdateVisitor::updateLeaf(QxSpatial& spatial, bool isVisual)
{
    if (mIdle && isSettled(spatial, false))
        return;
    int mode = getCullMode(spatial);
    if (mode == eCullHidden || mode == eCullInactive)
        return;
    if (spatial.isWorldTransformDirty())
        QxTransformUpdateVisitor::updateWorldTransform(spatial);
    if (isVisual && spatial.isUpdateBoundDirty())
        spatial.computeUpdateBound();

    mFrustum.pushMask();
    if (passesViewTest(spatial, mode))
        spatial.runUpdateCallbacks(this);
    if (spatial.isWorldTransformDirty())
        QxTransformUpdateVisitor::updateWorldTransform(spatial);
    if (spatial.isWorldBoundDirty())
        spatial.updateWorldBound();
    if (spatial.isLocalBoundDirty())
        spatial.computeUpdateBound();
    mFrustum.popMask();
}

void QxUpdateVisitor::apply(QxSpatial& spatial)
{
    updateLeaf(spatial, false);
}

void QxUpdateVisitor::apply(QxVisual& visual)
{
    updateLeaf(visual, true);
}

void QxUpdateVisitor::updateGroupTransform(QxNode& node)
{
    QxTransformUpdateVisitor::updateWorldTransform(node);
    for (const auto& child : node.getChildren())
        if (child)
            child->setWorldTransformDirty(true, true);
}

bool QxUpdateVisitor::enter(QxNode& node)
{
    if (mIdle && isSettled(node, true))
        return false;
    int mode = getCullMode(node);
    if (mode == eCullHidden || mode == eCullInactive)
        return false;
    if (node.isWorldTransformDirty())
        updateGroupTransform(node);
    if (node.isUpdateBoundDirty())
        node.computeUpdateBound();

    mFrustum.pushMask();
    if (!passesViewTest(node, mode)) {
        // Its world bound is brought up to date all the same, as a leaf's is: a flag left set would make
        // every later update take the scene for changed, and a scene out of view would never go idle.
        if (node.isWorldBoundDirty())
            node.updateWorldBound();
        mFrustum.popMask();
        return false;
    }
    // Entered for its subtree's work alone, a group's own callbacks would find nothing to do.
    if (!mIdle || !isSettled(node, false))
        node.runUpdateCallbacks(this);
    if (node.isWorldTransformDirty())
        updateGroupTransform(node);
    if (node.isTransformChanged())
        node.setTransformChanged(false);
    if (usesBatches())
        if (QxChildBatch* batch = node.getChildBatch())
            batch->runUpdatePass(node, *this);
    return true;
}

void QxUpdateVisitor::leave(QxNode& node)
{
    if (node.isWorldBoundDirty())
        node.updateWorldBound();
    // Children this pass did not visit (out of view, hidden, settled) count with the work they kept; but
    // not an inactive one, which no pass enters: what makes it active again (its parent's callbacks: the
    // marker layout, the fading) runs in a pass that then visits it. Counted, a child hidden before its
    // first visit would keep its ancestors awake at every idle tick.
    bool work = false;
    for (const auto& child : node.getChildren())
        if (child && (child->hasUpdateWork() || (child->isGroup() && child->hasDescendantUpdateWork())) &&
            getCullMode(*child) != eCullInactive) {
            work = true;
            break;
        }
    node.setDescendantUpdateWork(work);
    mFrustum.popMask();
}
