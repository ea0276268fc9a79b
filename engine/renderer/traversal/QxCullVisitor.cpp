/*
 * Walks the scene, tests bounds against the camera frustum and files the visuals that pass into
 * render bins, widening a depth range as it goes. Two stacks follow the walk, the frustum's plane
 * mask and the render contexts: enterNode pushes and leaveNode pops, while applyVisual does both
 * within one call. addToBin reads the current context to choose the bin. reset(false) must precede
 * a walk, because it refreshes the frustum and resets the bins, and flush must follow it, because
 * it hands the filled bins to the render queue.
 */
#include "renderer/traversal/QxCullVisitor.h"

#include "bounds/QxBound.h"
#include "camera/QxCamera2.h"
#include "objects/QxVisual.h"
#include "renderbins/QxDrawList.h"
#include "renderbins/QxRenderBin.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxRenderContext.h"
#include "scene/QxCullMode.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"

#include <algorithm>
#include <limits>

namespace {

// Start values of the depth range. Infinity yields to the first finite near depth, and 0.1 lies
// below mscMaxDepthFloor, so a far end still at 0.1 tells that nothing was measured.
constexpr float mscNoMinDepth = std::numeric_limits<float>::infinity();
constexpr float mscNoMaxDepth = 0.1f;
constexpr float mscMinDepthFloor = 0.01f;
constexpr float mscMaxDepthFloor = 1.0f;

bool isNotDrawn(int mode)
{
    return mode == eCullHidden || mode == eCullInactive || mode == eCullUpdateOnly;
}

bool skipsFrustumTest(int mode)
{
    return mode == eCullAlways || mode == eCullAlwaysSubtree;
}

} // namespace

QxCullVisitor::QxCullVisitor(QxRenderBinRegistry* registry, QxSpatialTagMap& tagMap, QxCamera2* camera,
                             QxDrawList* renderQueue)
    : QxNodeVisitor(eTraverseActiveChildren, eStackedDepthFirst), mMinDepth(mscNoMinDepth),
      mMaxDepth(mscNoMaxDepth), mRegistry(registry), mCamera(camera), mRenderQueue(renderQueue),
      mCullTag(tagMap.getOrCreateTag("cull")),
      mDebugLocalUpdateBoundsTag(tagMap.getOrCreateTag("debuglocalupdatebounds")),
      mDebugUpdateBoundsTag(tagMap.getOrCreateTag("debugupdatebounds")),
      mDebugLocalBoundsTag(tagMap.getOrCreateTag("debuglocalbounds")),
      mDebugParentLocalBoundsTag(tagMap.getOrCreateTag("debugparentlocalbounds")),
      mDebugWorldBoundsTag(tagMap.getOrCreateTag("debugworldbounds"))
{}

QxCullVisitor::~QxCullVisitor()
{
    reset(true);
}

void QxCullVisitor::reset(bool keepFrame)
{
    // The bound objects move to the spare list before the records are cleared, so addDebugBound
    // can offer them for reuse.
    for (DebugBound& debugBound : mDebugBounds)
        mSpareDebugBounds.push_back(std::move(debugBound.mBound));
    mDebugBounds.clear();
    if (mRenderQueue)
        mRenderQueue->clear();
    if (keepFrame)
        return;
    if (mCamera)
        mFrustum.setFromCamera(*mCamera);
    if (mRegistry)
        mRegistry->resetBins();
    mMinDepth = mscNoMinDepth;
    mMaxDepth = mscNoMaxDepth;
}

void QxCullVisitor::flush()
{
    if (mRegistry && mRenderQueue)
        mRegistry->drawBins(*mRenderQueue);
}

void QxCullVisitor::apply(QxSpatial&) {}

void QxCullVisitor::apply(QxVisual& visual)
{
    applyVisual(visual);
}

bool QxCullVisitor::enter(QxNode& node)
{
    return enterNode(node);
}

void QxCullVisitor::leave(QxNode& node)
{
    leaveNode(node);
}

void QxCullVisitor::applyVisual(QxVisual& visual)
{
    mFrustum.pushMask();
    // Written only when set: a frame's cull passes every node, and most are clean.
    if (visual.isContextDirty())
        visual.setContextDirty(false);
    const int mode = qxGetCullMode(visual, mCullTag, eCullNoMode);
    const QxBound* bound = visual.getWorldBound();
    const bool hasBound = bound && bound->isValid();
    // With culling on and no mode that skips the test, a missing or invalid bound counts as
    // outside; checking hasBound first also keeps a null bound from being dereferenced.
    if (isNotDrawn(mode) ||
        (!skipsFrustumTest(mode) && mCullingEnabled && (!hasBound || !mFrustum.contains(*bound)))) {
        mFrustum.popMask();
        return;
    }

    const QxRenderContext* context = visual.getRenderContext();
    if (context)
        mRenderContexts.push(*context);
    addToBin(visual);
    if (hasBound && mCamera) {
        float nearDepth = 0.0f, farDepth = 0.0f;
        bound->computeDepthRange(*mCamera, mFrustum, nearDepth, farDepth);
        // A first visual reaching from 0.002 to 0.5 gives a range of 0.01 to 1, both ends being
        // raised to their floors.
        mMinDepth = std::max(std::min(mMinDepth, nearDepth), mscMinDepthFloor);
        mMaxDepth = std::max({mMaxDepth, farDepth, mscMaxDepthFloor});
    }
    if (context)
        mRenderContexts.pop();
    mFrustum.popMask();
}

void QxCullVisitor::addToBin(QxVisual& visual)
{
    QxRenderBin* bin = mRenderContexts.getCurrent().getRenderBin();
    if (!bin && mRegistry)
        bin = mRegistry->getBin("scene");
    if (bin)
        bin->add(&visual, mCamera);
}

bool QxCullVisitor::enterNode(QxNode& node)
{
    // This returns before anything is pushed, and leaveNode makes the same test before popping.
    // Switching culling on or off in the middle of a walk would unbalance both stacks.
    if (!mCullingEnabled)
        return true;
    if (node.isContextDirty())
        node.setContextDirty(false);
    const int mode = qxGetCullMode(node, mCullTag, eCullNoMode);
    if (isNotDrawn(mode))
        return false;

    mFrustum.pushMask();
    if (mode == eCullAlwaysSubtree) {
        // A mask of 0 leaves no plane to test for the whole subtree, whereas eCullAlways skips the
        // test for this group alone and its children are still tested.
        mFrustum.setMask(0);
    } else if (mode != eCullAlways) {
        const QxBound* bound = node.getWorldBound();
        if (!bound || !bound->isValid() || !mFrustum.contains(*bound)) {
            // leaveNode does not follow a false answer, so the mask is popped here.
            mFrustum.popMask();
            return false;
        }
    }
    if (const QxRenderContext* context = node.getRenderContext())
        mRenderContexts.push(*context);
    if (mRecordingDebugBounds)
        recordDebugBounds(node);
    return true;
}

void QxCullVisitor::leaveNode(QxNode& node)
{
    if (!mCullingEnabled)
        return;
    // The context is asked for again rather than remembered, so a node must not gain or lose it
    // between enterNode and leaveNode.
    if (node.getRenderContext())
        mRenderContexts.pop();
    mFrustum.popMask();
}

void QxCullVisitor::addDebugBound(const QxBound& bound, const QxTransform& transform)
{
    QxRefPtr<QxBound> spare;
    if (!mSpareDebugBounds.empty()) {
        spare = std::move(mSpareDebugBounds.back());
        mSpareDebugBounds.pop_back();
    }
    mDebugBounds.push_back({QxRefPtr<QxBound>(QxBound::reuseOrClone(spare.get(), bound)), transform});
}

void QxCullVisitor::recordDebugBounds(QxNode& node)
{
    // Checked once: nearly no node carries a debug tag.
    const auto& tags = node.getTags();
    if (tags.empty())
        return;
    const QxSpatial* parent = node.getParent();
    const QxTransform identity;
    // Each bound is stored with the transform that goes with its space: the parent's for getBound,
    // the owner's own for a local bound, and identity for the update and world bounds.
    if (node.hasTag(mDebugLocalUpdateBoundsTag) && node.getBound())
        addDebugBound(*node.getBound(), parent ? parent->getWorldTransform() : identity);
    if (node.hasTag(mDebugUpdateBoundsTag) && node.getUpdateBound())
        addDebugBound(*node.getUpdateBound(), identity);
    if (node.hasTag(mDebugLocalBoundsTag) && node.getLocalBound())
        addDebugBound(*node.getLocalBound(), node.getWorldTransform());
    if (node.hasTag(mDebugParentLocalBoundsTag) && parent && parent->getLocalBound())
        addDebugBound(*parent->getLocalBound(), parent->getWorldTransform());
    if (node.hasTag(mDebugWorldBoundsTag) && node.getWorldBound())
        addDebugBound(*node.getWorldBound(), identity);
}
