#include "support/LayerTestHost.h"

#include "animation/QxAnimationTarget.h"
#include "bounds/QxBoundingBox.h"
#include "layerdata/QxRealArchive.h"
#include "layers/QxSimpleLayer.h"
#include "lod/QxMaxVisibilityCallback.h"
#include "objects/QxRampContext.h"
#include "renderbins/QxRenderContext.h"
#include "renderstates/QxBlendState.h"
#include "scene/QxIntContext.h"
#include "scene/QxNode.h"
#include "scene/QxUpdateVisitor.h"
#include "tiles/QxQuadtreeLayout.h"

#include <cmath>

namespace {

// A simple layer over a quadtree of side 100 (levels 0 to 2) held in memory.
QxRefPtr<QxSimpleLayer> memoryLayer(LayerTestHost& host)
{
    QxRefPtr<QxQuadtreeLayout> layout(QxQuadtreeLayout::create(0, 2));
    layout->setRootSize(100.0f);
    QxRefPtr<QxRealArchive> archive(new QxRealArchive("", &host.manager()));
    archive->setRoot(layout.get());
    return new QxSimpleLayer("ground", "", &host.manager(), host.mTags, archive.get(), nullptr, 0, false, 1.0f,
                             1.0f);
}

QxSpatial* withRamp(QxSpatial* spatial, QxSpatialTagMap& tags, double ramp)
{
    spatial->setContext(tags.getOrCreateTag("ramp"), new QxRampContext(ramp));
    return spatial;
}

// The host node above a placed spatial (the layout may have put it in a tile group below).
const QxSpatial* hostOf(const QxSpatial& spatial, const QxSpatial* hostRoot)
{
    const QxSpatial* node = &spatial;
    while (node && node->getParent() != hostRoot)
        node = node->getParent();
    return node;
}

// The value of the child's "cull" context, -1 without one.
int cullValue(const QxSpatial& child, QxSpatialTagMap& tags)
{
    const QxSpatialContext* context = child.getContext(tags.getOrCreateTag("cull"));
    return context && context->asIntContext() ? context->asIntContext()->getValue() : -1;
}

} // namespace

// Spatials go under one host node per ramp (50 and 50.0 are one), each hiding its children at the ramp
// distance from its bound and beyond; the layer's values reach their drawables.
TEST(LayerHostNodes, SpatialsShareAHostNodePerRamp)
{
    LayerTestHost host;
    QxRefPtr<QxSimpleLayer> layer = memoryLayer(host);
    ASSERT_NE(layer->editNode(), nullptr);

    QxRefPtr<QxSpatial> a(withRamp(visualWithBatches(1), host.mTags, 50));
    QxRefPtr<QxSpatial> b(withRamp(new QxSpatial(), host.mTags, 50.0));
    QxRefPtr<QxSpatial> plain(new QxSpatial());
    QxRefPtr<QxSpatial> persistent(withRamp(new QxSpatial(), host.mTags, 50));
    // Small and inside one quarter: the layout takes it down into a tile group below the host node.
    QxRefPtr<QxNode> deep(new QxNode());
    withRamp(deep.get(), host.mTags, 50);
    deep->setLocalBound(new QxBoundingBox(QxVec3f(-30, 30, 0), QxVec3f(1, 1, 0)));
    deep->setLocalBoundDirty(false, false);
    // A batch whose pass declares the layer's alpha.
    a->asVisual()->getModel()->getRenderBatches()[0]->setTechnique(
        host.mTechniques.createInstance("sceneColoredWithTransform"));

    for (QxSpatial* spatial : {a.get(), b.get(), plain.get(), static_cast<QxSpatial*>(deep.get())})
        layer->addSpatial(spatial, host.mTags, false);
    layer->addSpatial(persistent.get(), host.mTags, true);

    ASSERT_EQ(layer->getHostNodes().size(), 2u);
    const QxLayer::HostEntry& ramp50 = layer->getHostNodes().at(50.0);
    const QxLayer::HostEntry& none = layer->getHostNodes().at(-1.0);
    EXPECT_EQ(ramp50.mNode->getName(), "hostNodeRamp50");
    EXPECT_EQ(hostOf(*a, layer->editRootNode()), ramp50.mNode.get());
    EXPECT_EQ(b->getParent(), ramp50.mNode.get());
    ASSERT_TRUE(ramp50.mCallback);
    EXPECT_EQ(ramp50.mCallback->getRamp(), 50.0);
    EXPECT_TRUE(ramp50.mNode->hasTag(host.mTags.getOrCreateTag("maxvisibilitycallback")));
    EXPECT_EQ(plain->getParent(), none.mNode.get());
    EXPECT_FALSE(none.mCallback) << "no ramp, no maximum distance";
    EXPECT_EQ(ramp50.mNode->getParent(), layer->editRootNode());
    EXPECT_EQ(layer->editRootNode()->getParent(), layer->getNode());

    // The tile group the layout made hides by the same ramp.
    QxSpatial* tileGroup = deep->getParent();
    ASSERT_NE(tileGroup, nullptr);
    EXPECT_NE(tileGroup, ramp50.mNode.get());
    EXPECT_TRUE(tileGroup->hasTag(host.mTags.getOrCreateTag("maxvisibilitycallback")));
    ASSERT_EQ(tileGroup->getUpdateCallbacks().size(), 1u);
    EXPECT_EQ(tileGroup->getUpdateCallbacks()[0].get(), ramp50.mCallback.get());

    const QxLayer::HostEntry& kept = layer->getPersistentHostNodes().at(50.0);
    EXPECT_EQ(kept.mNode->getName(), "persistentHostNodeRamp50");
    EXPECT_EQ(persistent->getParent(), kept.mNode.get());
    EXPECT_EQ(kept.mNode->getParent(), layer->editPersistentRootNode());

    // The layer's alpha is the drawable's, and its own blending is on while the technique's stays off.
    QxRenderBatch& batch = *a->asVisual()->getModel()->getRenderBatches()[0];
    EXPECT_EQ(passValue(batch, "uLayerAlpha"), layer->getShaderValues().at("uLayerAlpha").get());
    EXPECT_EQ(passValue(batch, "uCMatrix"), layer->getShaderValues().at("uCMatrix").get());
    ASSERT_NE(batch.getTechnique()->getPassStateSet(0)->getBlendState(), nullptr);
    EXPECT_TRUE(batch.getTechnique()->getPassStateSet(0)->getBlendState()->isEnabled());
    EXPECT_EQ(host.mTechniques.find("sceneColoredWithTransform")->getPassStateSet(0)->getBlendState(), nullptr);
}

// The callback compares the camera's distance to the host node's bound with the ramp: strictly nearer
// shows the children, at the ramp or beyond hides them with a "cull" value 1; other values stay.
TEST(LayerHostNodes, MaximumVisibilityHidesChildrenAtTheRampAndBeyond)
{
    QxSpatialTagMap tags;
    const QxSpatialTag& cull = tags.getOrCreateTag("cull");
    QxRefPtr<QxNode> host(new QxNode());
    QxRefPtr<QxSpatial> child(new QxSpatial());
    QxRefPtr<QxSpatial> hidden(new QxSpatial());
    hidden->setContext(cull, new QxIntContext(0));
    host->addChild(child.get());
    host->addChild(hidden.get());
    // The bound is 20 wide: the camera at y = 10 + d is at distance d.
    host->setUpdateBound(new QxBoundingBox(QxVec3f(0, 0, 0), QxVec3f(10, 10, 0)));
    QxRefPtr<QxMaxVisibilityCallback> callback(new QxMaxVisibilityCallback(50.0, cull));

    struct Case
    {
        const char* what;
        float distance;
        int repeat;
        int expectedChild;
        bool expectedCullAgain;
    };
    const Case cases[] = {
        {"nearer than the ramp", 49.0f, 1, -1, false}, {"beyond the ramp", 51.0f, 1, 1, true},
        {"run twice beyond", 80.0f, 2, 1, false},      {"back nearer", 10.0f, 1, -1, true},
        {"exactly at the ramp", 50.0f, 1, 1, true},    {"inside the bound", 0.0f, 1, -1, true},
    };
    QxCamera2 camera(true);
    QxUpdateVisitor update(tags, &camera);
    for (const Case& c : cases) {
        camera.setPosition(QxVec3f(0, 10 + c.distance, 0));
        update.beginFrame();
        for (int i = 0; i < c.repeat; ++i)
            callback->notifyUpdate(QxSpatial::eUpdateCallback, host.get(), &update);
        EXPECT_EQ(cullValue(*child, tags), c.expectedChild) << c.what;
        EXPECT_EQ(cullValue(*hidden, tags), 0) << c.what << ": a hidden child stays hidden";
        EXPECT_EQ(update.hasChanged(), c.expectedCullAgain) << c.what;
    }
    EXPECT_EQ(child->getTags().count(cull), 0u);
}

// Alpha above 0.99 draws the layer node in the opaque bin, 0.99 and below in the transparent one.
TEST(LayerHostNodes, LayerAlphaChoosesTheBin)
{
    LayerTestHost host;
    QxRefPtr<QxSimpleLayer> layer = memoryLayer(host);
    QxNode* node = layer->editNode();
    QxShaderValue* alpha = layer->getShaderValues().at("uLayerAlpha").get();
    QxUpdateVisitor update(host.mTags, &host.mCamera);
    update.setCullingEnabled(false);
    struct Case
    {
        float alpha;
        const char* bin;
    };
    for (const Case& c : {Case{1.0f, "scene"}, Case{0.99f, "transparent"}, Case{0.991f, "scene"}}) {
        // Through the animation target, as an animation would.
        node->getAnimationTarget("alpha")->setValue(QxAnimationValue::fromFloat(c.alpha));
        update.beginFrame();
        node->accept(update);
        EXPECT_EQ(alpha->getFloats()[0], c.alpha);
        ASSERT_NE(node->getRenderContext(), nullptr);
        EXPECT_EQ(node->getRenderContext()->getRenderBin(), host.mBins.getBin(c.bin)) << c.alpha;
    }
}
