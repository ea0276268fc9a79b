/*
 * Implements a geometry's entry into and exit from layers, its position, tap listeners, visibility
 * ramp and bound. Most of it turns on mLayer: setLayer leaves the old layer and joins the new one,
 * and setPosition goes through it twice. Listeners are stored at any time, but pick contexts for
 * them go onto the subtree's nodes only once there is a layer; one shared dispatcher then links
 * those nodes to the listeners. Tags are looked up once, in the constructor, and are checked for
 * validity before each use.
 */
#include "geometry/QxGeometryPrivate.h"

#include "animation/QxAnimationTarget.h"
#include "bounds/QxBoundingBox.h"
#include "foundation/QxPositionToolbox.h"
#include "geometry/QxGeometryListenerDispatcher.h"
#include "hosts/QxHandleHost.h"
#include "hosts/QxSceneHost.h"
#include "layers/QxHostedLayerPrivate.h"
#include "layers/QxLayer.h"
#include "lod/QxVisibilityRampFunction.h"
#include "objects/QxAlphaNode.h"
#include "objects/QxIGeometry.h"
#include "objects/QxIGeometryCallback.h"
#include "objects/QxQueryContext.h"
#include "objects/QxRampContext.h"
#include "picking/QxPickableContext.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxTransformUpdateVisitor.h"
#include "scene/QxUpdateVisitor.h"
#include "threads/QxThreadRole.h"

#include <algorithm>

namespace {

// Every node of a subtree, groups and leaves, whatever their level of detail or cull mode.
class QxSubtreeCollector : public QxNodeVisitor
{
public:
    QxSubtreeCollector() : QxNodeVisitor(eTraverseAllChildren, eDepthFirst) {}

    using QxNodeVisitor::apply;
    void apply(QxNode& node) override
    {
        // A group is recorded before the base class goes on to its children.
        mNodes.emplace_back(&node);
        QxNodeVisitor::apply(node);
    }
    void apply(QxSpatial& spatial) override { mNodes.emplace_back(&spatial); }

    // Counted references, so the nodes stay alive while callers change their contexts.
    std::vector<QxRefPtr<QxSpatial>> mNodes;
};

std::vector<QxRefPtr<QxSpatial>> subtreeOf(QxSpatial& root)
{
    QxSubtreeCollector collector;
    root.accept(collector);
    // Without the move, returning a member would copy the vector and count every reference again.
    return std::move(collector.mNodes);
}

// Null when the node has no context under the tag or has one of another kind.
QxPickableContext* pickableContextOf(QxSpatial& node, const QxSpatialTag& tag)
{
    QxSpatialContext* context = node.getContext(tag);
    return context ? context->asPickableContext() : nullptr;
}

// The internal layer behind a public layer, or null.
::QxLayer* internalLayerOf(const QxEngine::QxLayer* layer)
{
    QxEngine::QxHostedLayerPrivate* hosted = layer ? layer->getHostedPrivate() : nullptr;
    return hosted ? hosted->getLayer() : nullptr;
}

QxEngine::QxSceneHost* viewerOf(const QxEngine::QxLayer* layer)
{
    QxEngine::QxHostedLayerPrivate* hosted = layer ? layer->getHostedPrivate() : nullptr;
    return hosted ? hosted->getViewer() : nullptr;
}

} // namespace

namespace Qx3DModule {

// A notification needs an ID: without one, notifyOnClick is ignored, and
// setNotifyPOISelectedOnClick cannot turn it on later.
QxGeometryPrivate::QxGeometryPrivate(QxIGeometry* owner, const ::QxRefPtr<::QxSpatial>& node,
                                     QxEngine::QxHandleHost* engine, bool hasID, bool notifyOnClick)
    : QxEngine::QxSpatialPrivate(owner, node, nullptr, engine), mNotifyPOISelectedOnClick(hasID && notifyOnClick),
      mHasID(hasID)
{
    if (QxEngine::QxSceneHost* viewer = getViewer()) {
        QxSpatialTagMap& tags = *viewer->getTagMap();
        mPickableTag = tags.getOrCreateTag("pickable");
        mNotifyTag = tags.getOrCreateTag("notifypoiselectedonclick");
        mQueryTag = tags.getOrCreateTag("query");
        mRampTag = tags.getOrCreateTag("ramp");
    }
    if (mNotifyPOISelectedOnClick && getNode() && mNotifyTag.isValid())
        getNode()->setTag(mNotifyTag, true);
}

QxGeometryPrivate::~QxGeometryPrivate()
{
    // Pickable contexts on the nodes may still hold the dispatcher; with its pointer cleared, a
    // later tap does nothing.
    if (mDispatcher)
        mDispatcher->clearGeometry();
    mAlphaNode = nullptr;
    mDispatcher = nullptr;
    mListeners.clear();
}

// The cast holds because the constructor accepts only a QxIGeometry as owner.
QxIGeometry* QxGeometryPrivate::getGeometry() const
{
    return static_cast<QxIGeometry*>(getOwner());
}

// With relabel the numbers stay and only the reference system changes, so (10, 20, 0) remains (10,
// 20, 0); otherwise the coordinates are converted. Without an engine or toolbox the position comes
// back unchanged.
QxEngine::QxPosition QxGeometryPrivate::toScene(const QxEngine::QxPosition& position, bool relabel) const
{
    QxEngine::QxPosition scene = position;
    if (QxEngine::QxPositionToolbox* toolbox = getEngine() ? getEngine()->getPositionToolbox() : nullptr) {
        if (relabel)
            scene.mSRS = toolbox->getSceneSRS();
        else
            toolbox->convert(scene, toolbox->getSceneSRS());
    }
    return scene;
}

QxEngine::QxPosition QxGeometryPrivate::getPosition() const
{
    // Only the node's own line of ancestors: a pass over the whole layer would make every removal of a
    // point from a layer of many (which reads where the point stood) cost the size of the layer.
    if (::QxSpatial* node = getNode(); node && mLayer)
        QxTransformUpdateVisitor::updateWorldTransformPath(*node);
    return QxEngine::QxSpatialPrivate::getPosition();
}

// Takes the geometry out of its layer, moves it and adds it again, so that the layer places the
// node anew. Outside a layer both setLayer calls return at once and only the move remains.
void QxGeometryPrivate::setPosition(const QxEngine::QxPosition& position, bool relabel)
{
    QX_ASSERT_MAIN_THREAD();
    const QxEngine::QxRefPtr<QxEngine::QxLayer> layer(mLayer);
    // Held while out of the layer: the layer may have been the handle's only holder.
    const QxEngine::QxRefPtr<QxEngine::QxSpatial> self(getOwner());
    setLayer(nullptr, relabel, false);
    QxEngine::QxSpatialPrivate::setPosition(position, relabel);
    setLayer(layer.get(), relabel, false);
}

void QxGeometryPrivate::removeFromParent()
{
    if (!mLayer) {
        QxEngine::QxSpatialPrivate::removeFromParent();
        return;
    }
    // Only a layer being destroyed calls this on a geometry in it: the layer is not reached any more (its
    // hosted list is gone already), and the node leaves its host node at once, keeping its coordinates.
    mLayer = nullptr;
    if (::QxSpatial* node = getNode()) {
        node->detachFromParent();
        node->setWorldTransformDirty(true, true);
    }
}

// With keepPosition the position is neither read before leaving nor written afterwards; without
// it, the position is labelled with the scene's reference system, not converted.
void QxGeometryPrivate::detach(bool keepPosition)
{
    setLayer(nullptr, true, keepPosition);
}

// Moves the geometry into the given layer, or out of its present one for null. The old layer is
// left before the new one is checked, so a layer without an internal layer or viewer leaves the
// geometry in none.
void QxGeometryPrivate::setLayer(QxEngine::QxLayer* layer, bool relabel, bool keepPosition)
{
    QX_ASSERT_MAIN_THREAD();
    if (layer == mLayer)
        return;
    const QxEngine::QxRefPtr<QxEngine::QxSpatial> self(getOwner());
    if (mLayer)
        leaveLayer(relabel, keepPosition);

    ::QxLayer* internal = internalLayerOf(layer);
    QxEngine::QxSceneHost* viewer = viewerOf(layer);
    ::QxSpatial* node = getNode();
    if (!internal || !viewer || !node)
        return;
    // Listeners added outside a layer were only stored; this is where their pick contexts get onto
    // the nodes.
    installPickContexts();
    // mLayer is still null here, so getPosition does not run the transform update.
    QxEngine::QxSpatialPrivate::setPosition(toScene(getPosition(), relabel), relabel);
    mLayer = layer;
    layer->getHostedPrivate()->addHostedSpatial(self);
    internal->addSpatial(node, *viewer->getTagMap(), false);
    joinedLayer(*node);
}

void QxGeometryPrivate::leaveLayer(bool relabel, bool keepPosition)
{
    // Read while the node still hangs under its host node, because detaching changes what its
    // world position is computed from; written back at the end so that the geometry stays in
    // place.
    QxEngine::QxPosition position;
    if (!keepPosition)
        position = toScene(getPosition(), relabel);
    if (QxEngine::QxHostedLayerPrivate* hosted = mLayer->getHostedPrivate())
        hosted->removeHostedSpatial(QxEngine::QxRefPtr<QxEngine::QxSpatial>(getOwner()));
    if (::QxSpatial* node = getNode()) {
        node->detachFromParent();
        node->setWorldTransformDirty(true, true);
    }
    mLayer = nullptr;
    if (!keepPosition)
        QxEngine::QxSpatialPrivate::setPosition(position, relabel);
}

// Makes every node of the subtree pickable, but only if there are listeners or the notification is
// on. It may run repeatedly: existing contexts are kept and the dispatcher is added to each once.
// With the notification alone, contexts carry no dispatcher from here.
void QxGeometryPrivate::installPickContexts()
{
    ::QxSpatial* root = getNode();
    if (!root || !mPickableTag.isValid())
        return;
    if (!mListeners.empty()) {
        if (!mDispatcher)
            mDispatcher = new QxGeometryListenerDispatcher(getGeometry());
    } else if (!mNotifyPOISelectedOnClick) {
        return;
    }
    for (const ::QxRefPtr<::QxSpatial>& node : subtreeOf(*root)) {
        if (!node->hasContext(mPickableTag))
            node->setContext(mPickableTag, new QxPickableContext());
        QxPickableContext* pickable = pickableContextOf(*node, mPickableTag);
        if (pickable && !mListeners.empty() && !pickable->hasCallback(mDispatcher.get()))
            pickable->addCallback(mDispatcher.get());
    }
}

void QxGeometryPrivate::uninstallPickContexts()
{
    ::QxSpatial* root = getNode();
    if (root && mPickableTag.isValid()) {
        for (const ::QxRefPtr<::QxSpatial>& node : subtreeOf(*root)) {
            QxPickableContext* pickable = pickableContextOf(*node, mPickableTag);
            if (!pickable)
                continue;
            // Repeated until the dispatcher is gone, should the context list it more than once.
            while (mDispatcher && pickable->hasCallback(mDispatcher.get()))
                pickable->removeCallback(mDispatcher.get());
            // Both callers arrive with the flag off, so the contexts themselves go as well.
            if (!mNotifyPOISelectedOnClick)
                node->setContext(mPickableTag, nullptr);
        }
    }
    // Uninstalled only without listeners: a node that left the subtree and still lists the dispatcher has
    // nobody to tell.
    if (mDispatcher)
        mDispatcher->clearGeometry();
    mDispatcher = nullptr;
}

// Null and duplicates are ignored, so each listener hears a tap once. Outside a layer the listener
// is only stored; joining one installs the contexts.
void QxGeometryPrivate::addListener(const QxEngine::QxRefPtr<QxIGeometryCallback>& listener)
{
    if (!listener || std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end())
        return;
    mListeners.push_back(listener);
    if (mLayer)
        installPickContexts();
}

void QxGeometryPrivate::removeListener(const QxEngine::QxRefPtr<QxIGeometryCallback>& listener)
{
    if (!listener)
        return;
    mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
    // While the notification is on, the contexts must stay for it, and a dispatcher left in them
    // simply finds an empty list.
    if (mListeners.empty() && !mNotifyPOISelectedOnClick)
        uninstallPickContexts();
}

void QxGeometryPrivate::setNotifyPOISelectedOnClick(bool notify)
{
    if (!mHasID || notify == mNotifyPOISelectedOnClick)
        return;
    if (getNode() && mNotifyTag.isValid())
        getNode()->setTag(mNotifyTag, notify);
    // Set before the calls below, because both installing and uninstalling read it: with the old
    // value, installing without listeners would return at once.
    mNotifyPOISelectedOnClick = notify;
    // With listeners the contexts are needed either way, so only the tag and the flag change.
    if (!mListeners.empty())
        return;
    if (notify)
        installPickContexts();
    else
        uninstallPickContexts();
}

// The ID lives in the root node's query context, not here. The returned reference points into that
// context and is good only as long as it stands; the empty result is static so that it can be
// returned by reference too.
const std::string& QxGeometryPrivate::getID() const
{
    static const std::string none;
    const QxSpatialContext* context =
        mHasID && getNode() && mQueryTag.isValid() ? getNode()->getContext(mQueryTag) : nullptr;
    const QxQueryContext* query = context ? context->asQueryContext() : nullptr;
    if (!query)
        return none;
    const auto found = query->getAttributes().find("ID");
    return found != query->getAttributes().end() ? found->second : none;
}

void QxGeometryPrivate::setAlphaNode(QxAlphaNode* alphaNode)
{
    mAlphaNode = alphaNode;
}

// Without an alpha node or a ramp on it, a default ramp is returned.
QxEngine::QxVisibilityRamp QxGeometryPrivate::getVisibilityRamp() const
{
    const QxVisibilityRampFunction* ramp = mAlphaNode ? mAlphaNode->getRamp() : nullptr;
    if (!ramp)
        return QxEngine::QxVisibilityRamp();
    return QxEngine::QxVisibilityRamp{ramp->getStartVisible(), ramp->getFullyVisible(), ramp->getStartInvisible(),
                                      ramp->getFullyInvisible()};
}

// Replaces the ramp of the alpha node; without an alpha node the values are dropped and only a
// redraw is requested.
void QxGeometryPrivate::setVisibilityRamp(const QxEngine::QxVisibilityRamp& ramp)
{
    QX_ASSERT_MAIN_THREAD();
    ::QxSpatial* node = getNode();
    if (mAlphaNode) {
        const QxVisibilityRampFunction* current = mAlphaNode->getRamp();
        // Only the fully invisible value decides where the layer puts the node: going from 500 to
        // 800 adds it again, while a change to the other three does not. The old ramp is needed
        // for this comparison, so the new one is set afterwards.
        if (node && (!current || current->getFullyInvisible() != ramp.mFullyInvisible)) {
            // Written out of a layer too: the layer places the node by it when the geometry joins.
            if (mRampTag.isValid() && node->hasContext(mRampTag))
                node->setContext(mRampTag, new QxRampContext(ramp.mFullyInvisible));
            ::QxLayer* internal = internalLayerOf(mLayer);
            QxEngine::QxSceneHost* viewer = viewerOf(mLayer);
            if (internal && viewer) {
                // Out of its host node first: the layer only adds it to the host node of the new distance.
                node->detachFromParent();
                internal->addSpatial(node, *viewer->getTagMap(), false);
            }
        }
        mAlphaNode->setRamp(new QxVisibilityRampFunction(ramp.mStartVisible, ramp.mFullyVisible,
                                                         ramp.mStartInvisible, ramp.mFullyInvisible));
    }
    requestRedraw();
}

// Reads the node's "position" animation target; with no target, or a value that is not a vector,
// the result is a default position labelled with the scene's reference system.
QxEngine::QxPosition QxGeometryPrivate::getLocalPosition() const
{
    QxEngine::QxPosition position = toScene(QxEngine::QxPosition(), true);
    const QxAnimationTarget* target = getNode() ? getNode()->getAnimationTarget("position") : nullptr;
    if (target) {
        const QxAnimationValue value = target->getValue();
        if (value.mKind == QxAnimationValue::eVec3) {
            position.mXOrLongitude = value.mWords[0];
            position.mYOrLatitude = value.mWords[1];
            position.mZOrAltitude = value.mWords[2];
        }
    }
    return position;
}

void QxGeometryPrivate::setLocalPosition(const QxEngine::QxPosition& position)
{
    QX_ASSERT_MAIN_THREAD();
    ::QxSpatial* node = getNode();
    QxEngine::QxSceneHost* viewer = getViewer();
    if (!node || !viewer)
        return;
    // Converted, not relabelled, so a position in another reference system is accepted. The value
    // goes to the animation target, which is why the geometry need not leave its layer as in
    // setPosition.
    const QxEngine::QxPosition scene = toScene(position, false);
    if (QxAnimationTarget* target = node->findAnimatable("position", *viewer->getTagMap())) {
        target->setValue(QxAnimationValue::fromVec3(
            QxVec3f(float(scene.mXOrLongitude), float(scene.mYOrLatitude), float(scene.mZOrAltitude))));
        requestRedraw();
    }
}

// Appends eight corners in the scene's reference system and keeps what the vector already holds.
// Outside a layer, or without a valid bound, it appends nothing.
void QxGeometryPrivate::getBoundingPositions(std::vector<QxEngine::QxPosition>& positions) const
{
    ::QxLayer* layer = internalLayerOf(mLayer);
    QxEngine::QxSceneHost* viewer = viewerOf(mLayer);
    ::QxSpatial* node = getNode();
    if (!layer || !viewer || !node)
        return;
    if (::QxSpatial* root = layer->getNode()) {
        // World transforms are brought up to date first, as the update pass and the world bound
        // read below depend on them.
        QxTransformUpdateVisitor transforms(*viewer->getTagMap(), true);
        root->accept(transforms);
        // Every subtree, in view or not: the bound asked for may lie outside the view.
        QxUpdateVisitor update(*viewer->getTagMap(), viewer->getCamera());
        update.setCullingEnabled(false);
        update.beginFrame();
        root->accept(update);
    }
    const QxBound* bound = node->getWorldBound();
    if (!bound || !bound->isValid())
        return;
    QxBoundingBox box;
    box.expand(*bound);
    const QxVec3f lo = box.getMin();
    const QxVec3f hi = box.getMax();
    // Each corner differs from the one before in a single coordinate: with lo (0, 0, 0) and hi (1,
    // 2, 3), the fourth is (0, 2, 0) and the fifth (0, 2, 3).
    const QxVec3f corners[8] = {QxVec3f(lo.x(), lo.y(), lo.z()), QxVec3f(hi.x(), lo.y(), lo.z()),
                                QxVec3f(hi.x(), hi.y(), lo.z()), QxVec3f(lo.x(), hi.y(), lo.z()),
                                QxVec3f(lo.x(), hi.y(), hi.z()), QxVec3f(hi.x(), hi.y(), hi.z()),
                                QxVec3f(hi.x(), lo.y(), hi.z()), QxVec3f(lo.x(), lo.y(), hi.z())};
    // Only its reference system is used, to label the corners.
    const QxEngine::QxPosition origin = toScene(QxEngine::QxPosition(), true);
    for (const QxVec3f& corner : corners)
        positions.emplace_back(corner.x(), corner.y(), corner.z(), origin.mSRS);
}

} // namespace Qx3DModule
