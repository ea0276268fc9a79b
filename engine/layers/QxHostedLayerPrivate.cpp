/*
 * Backs a public layer handle with an internal layer and its node. Both constructors end in
 * createFrame, which makes the metric system and attaches the callback that copies the node's
 * world transform into it. Visibility is split: a cull context on the node does the hiding, while
 * the flag lives in the internal layer. On destruction the hosted spatials leave first, then the
 * node is released, and the metric system goes last.
 */
#include "layers/QxHostedLayerPrivate.h"

#include "foundation/QxMetricSRS.h"
#include "hosts/QxHandleHost.h"
#include "hosts/QxSceneHost.h"
#include "layerdata/QxSpatialLayout.h"
#include "layers/QxEmptyLayer.h"
#include "layers/QxLayer.h"
#include "objects/QxLayoutDescriptor.h"
#include "positions/QxMetricSRSImpl.h"
#include "scene/QxEngineSpatial.h"
#include "scene/QxIntContext.h"
#include "scene/QxLayerDescriptor.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialCallback.h"
#include "scene/QxSpatialTagMap.h"
#include "transforms/QxTransform.h"

#include <limits>

namespace {

// Keeps a layer's metric frame on the layer node: on every update the frame takes the node's world
// transform (its parent's world transform composed with its local transform).
class QxLayerFrameCallback : public QxSpatialCallback
{
public:
    explicit QxLayerFrameCallback(QxMetricSRSImpl* frame) : mFrame(frame) {}

    void notifyUpdateBound(QxSpatial::CallbackType, QxSpatial*, QxNodeVisitor*) override {}
    void notifyUpdate(QxSpatial::CallbackType, QxSpatial* spatial, QxUpdateVisitor*) override
    {
        if (!spatial || !mFrame)
            return;
        const QxSpatial* parent = spatial->getParent();
        const QxMatrix4f& local = spatial->getLocalTransform().getMatrix();
        // The parent's matrix stands on the left, so the local transform applies first: a parent
        // moved by 10 along x and a local move of 2 give 12.
        const QxMatrix4f world = parent ? parent->getWorldTransform().getMatrix() * local : local;
        mFrame->setMatrix(world);
    }

private:
    // Owned by the layer's system, which the hosted layer keeps until it removes this callback.
    QxMetricSRSImpl* mFrame;
};

} // namespace

namespace QxEngine {

// The leading :: matters here, since a plain QxLayer in this namespace is the public handle class.
// A null layer leaves the handle without a node.
QxHostedLayerPrivate::QxHostedLayerPrivate(QxEngine::QxLayer* owner, ::QxLayer* layer, QxHandleHost* engine)
    : QxSpatialPrivate(nullptr, layer ? ::QxRefPtr<::QxSpatial>(layer->editNode()) : nullptr, nullptr, engine),
      mLayer(layer), mOwnerLayer(owner)
{
    createFrame();
}

QxHostedLayerPrivate::QxHostedLayerPrivate(QxEngine::QxLayer* owner, const QxLayerDescriptor& descriptor,
                                           QxHandleHost* engine)
    : QxSpatialPrivate(nullptr, nullptr, nullptr, engine), mOwnerLayer(owner)
{
    QxSceneHost* viewer = getViewer();
    const QxLayoutDescriptor* layoutDescriptor = descriptor.getLayoutDescriptor();
    QxLayoutBuilder* builder = layoutDescriptor ? layoutDescriptor->getBuilder() : nullptr;
    // Without a viewer neither layer nor node is made; createFrame then creates the metric system
    // but attaches no callback.
    if (viewer) {
        ::QxRefPtr<QxSpatialLayout> layout(builder ? builder->create() : nullptr);
        mLayer = new QxEmptyLayer(descriptor.getName(), layout.get(), "", *viewer->getTagMap());
        viewer->getSceneRoot()->addChild(mLayer->editNode());
        setNode(mLayer->editNode());
    }
    createFrame();
}

QxHostedLayerPrivate::~QxHostedLayerPrivate()
{
    std::set<QxRefPtr<QxSpatial>, HandleOrder> hosted;
    // removeFromParent may lead back to removeHostedSpatial. With the entries moved to a local
    // set, that erase cannot disturb the loop below.
    hosted.swap(mHosted);
    for (const QxRefPtr<QxSpatial>& spatial : hosted)
        if (spatial && spatial->getPrivate())
            spatial->getPrivate()->removeFromParent();
    // The frame callback goes with the node, before the system it writes into.
    releaseSpatial();
    // An empty layer with no other holder is destroyed here, and its destructor detaches the node
    // from the scene.
    mLayer = nullptr;
    mOwnerLayer = nullptr;
    mSRS = nullptr;
}

void QxHostedLayerPrivate::createFrame()
{
    mSRS = new QxMetricSRS();
    QxMetricSRSImpl* frame = new QxMetricSRSImpl(mSRS.get());
    mSRS->setImpl(frame);
    if (getNode())
        setUpdateCallback(new QxLayerFrameCallback(frame));
    if (QxSceneHost* viewer = getViewer())
        mHostedTag = viewer->getTagMap()->getOrCreateTag("hosted");
}

const std::string& QxHostedLayerPrivate::getName() const
{
    static const std::string none;
    return mLayer ? mLayer->getName() : none;
}

// A 0 under the cull tag hides the node, and no context shows it. From none, hiding adds a 0 and
// showing removes it. A value of 3 is left alone by showing and set to 0 by hiding. A context that
// is not an integer is never touched.
void QxHostedLayerPrivate::applyVisibility(::QxSpatial* node, bool visible)
{
    const QxSpatialTag& cullTag = getCullTag();
    if (node && cullTag.isValid()) {
        QxSpatialContext* context = node->getContext(cullTag);
        const QxIntContext* cull = context ? context->asIntContext() : nullptr;
        if (!context && !visible) {
            node->setContext(cullTag, new QxIntContext(0));
        } else if (cull && visible && cull->getValue() == 0) {
            node->setContext(cullTag, nullptr);
            // The passes skipped the hidden subtree and cleared the marks above it: what changed in it
            // meanwhile (content added, moved) would stay unplaced until something else marked it.
            node->setWorldTransformDirty(true, true);
        } else if (cull && !visible) {
            // The write goes through context because cull is a pointer to const; cull being
            // non-null shows that the cast fits.
            static_cast<QxIntContext*>(context)->setValue(0);
        }
    }
    // A redraw is requested in every case, even for a null node or an unchanged state.
    requestRedraw();
}

bool QxHostedLayerPrivate::isVisible() const
{
    return mLayer && mLayer->isVisible();
}

void QxHostedLayerPrivate::setVisible(bool visible)
{
    if (!mLayer)
        return;
    ::QxSpatial* node = mLayer->getNode();
    applyVisibility(node, visible);
    if (node)
        node->setContextDirty(true);
    // Reached without a node too, so the flag is recorded even when there is nothing to cull yet.
    mLayer->setVisible(visible);
}

void QxHostedLayerPrivate::setHostedVisible(bool visible)
{
    if (mLayer)
        applyVisibility(mLayer->editRootNode(), visible);
}

void QxHostedLayerPrivate::setLODFactor(float factor)
{
    if (mLayer)
        mLayer->setLODFactor(factor);
}

void QxHostedLayerPrivate::setLoadFactor(float factor)
{
    if (mLayer)
        mLayer->setLoadFactor(factor);
}

float QxHostedLayerPrivate::getLODFactor() const
{
    return mLayer ? mLayer->getLODFactor() : std::numeric_limits<float>::quiet_NaN();
}

float QxHostedLayerPrivate::getLoadFactor() const
{
    return mLayer ? mLayer->getLoadFactor() : std::numeric_limits<float>::quiet_NaN();
}

void QxHostedLayerPrivate::addHostedSpatial(const QxRefPtr<QxSpatial>& spatial)
{
    // Null is refused, and ordering by address makes a second insert of the same spatial do
    // nothing.
    if (spatial)
        mHosted.insert(spatial);
}

void QxHostedLayerPrivate::removeHostedSpatial(const QxRefPtr<QxSpatial>& spatial)
{
    // Erasing a spatial that is not in the set has no effect, so repeated removal is harmless.
    mHosted.erase(spatial);
}

} // namespace QxEngine
