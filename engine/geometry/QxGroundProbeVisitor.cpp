/*
 * Turns a vertical probe through the scene into a ground height. raiseToGround collects the tags
 * of the ground layers, sends a probe through the scene root and adds the winning height to the
 * point. During the walk, enter and leave keep the current group's priority in step with the
 * descent, beginVisual settles the priority of one visual, and addHit weighs each reported surface
 * against the best one so far.
 */
#include "geometry/QxGroundProbeVisitor.h"

#include "archivemanager/QxArchiveManager.h"
#include "hosts/QxSceneHost.h"
#include "layers/QxLayer.h"
#include "layers/QxLayerRegistry.h"
#include "objects/QxVisual.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialContext.h"
#include "scene/QxSpatialTagMap.h"

QxGroundProbeVisitor::QxGroundProbeVisitor(QxSpatialTagMap& tagMap, const QxVec3f& point,
                                           const std::set<std::uint32_t>& layerTags, bool acceptBackFaces)
    : QxProbeVisitor(point, layerTags), mLayoutTag(tagMap.getOrCreateTag("spatialLayout")),
      mAcceptBackFaces(acceptBackFaces)
{}

QxGroundProbeVisitor::~QxGroundProbeVisitor() = default;

std::set<std::uint32_t> QxGroundProbeVisitor::findGroundLayerTags(QxEngine::QxSceneHost& viewer)
{
    std::set<std::uint32_t> tags;
    QxArchiveManager* archives = viewer.getArchiveManager();
    QxLayerRegistry* registry = archives ? archives->getLayerRegistry() : nullptr;
    if (!registry)
        return tags;
    for (const QxRefPtr<QxLayer>& layer : registry->getLayers())
        if (layer && layer->isGround() && layer->getLayerNameTag().isValid())
            tags.insert(layer->getLayerNameTag().getValue());
    return tags;
}

bool QxGroundProbeVisitor::raiseToGround(QxEngine::QxSceneHost& viewer, QxVec3f& point)
{
    const std::set<std::uint32_t> tags = findGroundLayerTags(viewer);
    QxNode* root = viewer.getSceneRoot();
    if (tags.empty() || !root || !viewer.getTagMap())
        return false;
    QxGroundProbeVisitor probe(*viewer.getTagMap(), point, tags, false);
    root->accept(probe);
    if (!probe.hasHit())
        return false;
    // Added, not assigned: z comes in as an altitude above the ground, so 5 over ground at 120
    // becomes 125.
    point.z() += probe.getHeight();
    return true;
}

bool QxGroundProbeVisitor::findPriority(const QxSpatial& node, float& priority) const
{
    const QxSpatialContext* context = mLayoutTag.isValid() ? node.getContext(mLayoutTag) : nullptr;
    // The number 0xFFFFFFFF counts as having none. The caller's priority is then left untouched,
    // which is how a group inherits the priority of the one above it.
    if (!context || context->getNumber() == 0xFFFFFFFFu)
        return false;
    priority = static_cast<float>(context->getNumber());
    return true;
}

bool QxGroundProbeVisitor::enter(QxNode& node)
{
    if (!QxProbeVisitor::enter(node))
        return false;
    // Saved before findPriority may overwrite it, so that leave can restore it for the node's
    // siblings.
    mOuterPriorities.push_back(mCurrentPriority);
    findPriority(node, mCurrentPriority);
    return true;
}

void QxGroundProbeVisitor::leave(QxNode& node)
{
    QxProbeVisitor::leave(node);
    if (!mOuterPriorities.empty()) {
        mCurrentPriority = mOuterPriorities.back();
        mOuterPriorities.pop_back();
    }
}

void QxGroundProbeVisitor::beginVisual(QxVisual& visual)
{
    // A visual's own context counts for its surfaces only; the next visual starts from its group's again.
    float own = mCurrentPriority;
    findPriority(visual, own);
    mVisualPriority = own;
}

void QxGroundProbeVisitor::addHit(bool, float height)
{
    // Priority 14 at height 90 replaces priority 12 at height 100; at equal priority only a
    // greater height replaces the hit.
    if (mHit && !(mVisualPriority > mBestPriority || (mVisualPriority == mBestPriority && height > mHeight)))
        return;
    mHit = true;
    mHeight = height;
    mBestPriority = mVisualPriority;
}
