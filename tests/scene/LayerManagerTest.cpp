#include "support/TestEngine.h"

#include "animation/QxAnimationChannels.h"
#include "animation/QxAnimationTarget.h"
#include "application/QxIApplication.h"
#include "application/loading/QxPendingTask.h"
#include "archive/QxInstanceFactory.h"
#include "bounds/QxBoundingBox.h"
#include "camera/QxAnimationChannelValue.h"
#include "foundation/QxPositionToolbox.h"
#include "layers/QxHostedLayerPrivate.h"
#include "layers/QxLayerManagerPrivate.h"
#include "objects/QxVisual.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxIntContext.h"
#include "scene/QxLayerDescriptor.h"
#include "scene/QxLayerManager.h"
#include "scene/QxNode.h"
#include "scene/QxQuadtreeLayoutDescriptor.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxUpdateVisitor.h"
#include "transforms/QxTransform.h"

#include <cmath>
#include <memory>

using QxEngine::QxLayerManager;
using QxEngine::QxViewer;

namespace {

const std::string mscDatasets = datasetsXml({{"first", {"ground", "roofs", "ground"}}, {"second", {"water"}}});

std::vector<std::string> namesOf(const QxLayerManager& manager)
{
    std::vector<std::string> names;
    for (const auto& layer : manager.getLayers())
        names.push_back(layer->getName());
    return names;
}

int cullValue(QxEngine::QxViewer& viewer, QxSpatial* node)
{
    const QxSpatialContext* context = node->getContext(viewer.getTagMap()->getOrCreateTag("cull"));
    return context ? context->asIntContext()->getValue() : -1;
}

} // namespace

// The list follows the dataset: wrapped and tagged "qxlayer" after notification 11, released at 12. A
// manager made later hears the dataset already set up at once; a destroyed one hears nothing.
TEST(LayerManager, FollowsTheDatasetThroughNotifications11And12)
{
    TestEngine engine(mscDatasets);
    QxViewer& viewer = engine.viewer();
    QxLayerManager& manager = *engine.engine().getLayerManager();
    EXPECT_TRUE(manager.getLayers().empty());
    EXPECT_FALSE(manager.editLayer("ground"));

    struct Step
    {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> expected;
    };
    const Step steps[] = {
        {"first dataset (a second layer of a name is refused)",
         [&] { viewer.loadDataset(0); },
         {"ground", "roofs"}},
        {"another dataset", [&] { viewer.loadDataset(1); }, {"water"}},
        {"unloaded", [&] { viewer.unloadDataset(); }, {}},
        {"loaded again", [&] { viewer.loadDataset(0); }, {"ground", "roofs"}},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(namesOf(manager), step.expected) << step.what;
    }

    const QxSpatialTag qxlayer = viewer.getTagMap()->getOrCreateTag("qxlayer");
    QxEngine::QxRefPtr<QxEngine::QxLayer> roofs = manager.editLayer("roofs");
    ASSERT_TRUE(roofs);
    ::QxLayer* internal = roofs->getHostedPrivate()->getLayer();
    QxRefPtr<QxNode> roofsNode = internal->getNode();
    EXPECT_TRUE(roofsNode->hasTag(qxlayer));
    EXPECT_EQ(roofs->getPrivate()->getNode(), internal->getNode());
    EXPECT_EQ(manager.getPrivate()->findLayerByTag(internal->getLayerNameTag()).get(), roofs.get());
    EXPECT_FALSE(manager.getPrivate()->findLayerByTag(viewer.getTagMap()->getOrCreateTag("layer::water")));

    {
        QxLayerManager late(&engine.engine());
        EXPECT_EQ(namesOf(late), (std::vector<std::string>{"ground", "roofs"}));
    }
    // The late manager is gone: these notifications must not reach it.
    viewer.unloadDataset();
    viewer.loadDataset(1);
    EXPECT_EQ(namesOf(manager), (std::vector<std::string>{"water"}));

    // A handle kept after the release stays usable and keeps its layer.
    EXPECT_EQ(roofs->getName(), "roofs");
    EXPECT_EQ(roofsNode->getParent(), nullptr);
}

// Tearing down the engine context before the engine object (as the application does) leaves the layer
// manager nothing to call.
TEST(LayerManager, SurvivesTheViewerGoingFirst)
{
    auto context = std::make_unique<QxEngine::QxEngineContextImpl>();
    context->getViewer()->getArchiveManager()->getLayerRegistry()->registerLoader("QxEmptyLayer",
                                                                                  new EmptyLayerLoader());
    TempDir dir;
    ASSERT_EQ(
        context->getViewer()->setupFromConfiguration(
            dir.write("qx_config.xml", "<qxconfig><datasets>" + mscDatasets + "</datasets></qxconfig>"), 0, ""),
        0);
    auto engine = std::make_unique<QxEngine::QxEngineImpl>(context.get());
    ASSERT_EQ(context->getViewer()->loadDataset(0), 0);
    QxEngine::QxRefPtr<QxEngine::QxLayer> kept = engine->getLayerManager()->editLayer("ground");
    context.reset();
    EXPECT_EQ(engine->getViewer(), nullptr);
    EXPECT_TRUE(engine->getLayerManager()->getLayers().empty());
    kept->setVisible(false);
    kept = nullptr;
    engine.reset();
}

TEST(LayerManager, VisibilityOfTheLayerAndOfItsHostedSpatials)
{
    TestEngine engine(mscDatasets);
    QxViewer& viewer = engine.viewer();
    ASSERT_EQ(viewer.loadDataset(0), 0);
    QxEngine::QxRefPtr<QxEngine::QxLayer> layer = engine.engine().getLayerManager()->editLayer("ground");
    ::QxLayer* internal = layer->getHostedPrivate()->getLayer();
    QxSpatial* node = internal->getNode();
    QxSpatial* hosts = internal->editRootNode();

    layer->setHostedVisible(false);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(cullValue(viewer, hosts), 0);
    EXPECT_EQ(cullValue(viewer, node), -1);

    layer->setVisible(false);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_FALSE(internal->isVisible());
    EXPECT_EQ(cullValue(viewer, node), 0);

    layer->setVisible(true);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(cullValue(viewer, node), -1);
    // A value other than 0 (a maximum-visibility callback's) is not the layer's to remove.
    node->setContext(viewer.getTagMap()->getOrCreateTag("cull"), new QxIntContext(1));
    layer->setVisible(true);
    EXPECT_EQ(cullValue(viewer, node), 1);
}

// Content that came while its layer was hidden is placed in the first frame after the layer is shown, by
// the layer's visibility and by that of its hosted spatials alike: the passes skip a hidden subtree, so
// nothing else marks it for them.
TEST(LayerManager, ContentAddedWhileHiddenIsPlacedInTheFirstFrameShown)
{
    const struct
    {
        const char* what;
        void (QxEngine::QxLayer::*show)(bool);
    } cases[] = {
        {"the layer", &QxEngine::QxLayer::setVisible},
        {"its hosted spatials", &QxEngine::QxLayer::setHostedVisible},
    };
    for (const auto& c : cases) {
        TestEngine engine(mscDatasets);
        QxViewer& viewer = engine.viewer();
        ASSERT_EQ(viewer.loadDataset(0), 0);
        lookStraightDown(viewer, 100);
        QxEngine::QxRefPtr<QxEngine::QxLayer> layer = engine.engine().getLayerManager()->editLayer("ground");
        ::QxLayer* internal = layer->getHostedPrivate()->getLayer();
        viewer.update();

        ((*layer).*c.show)(false);
        QxRefPtr<QxVisual> box(new QxVisual());
        box->setLocalBound(new QxBoundingBox(QxVec3f(0.0f, 0.0f, 0.0f), QxVec3f(1.0f, 1.0f, 1.0f)));
        box->editLocalTransform().setTranslation(QxVec3f(10.0f, 20.0f, 0.0f));
        box->setWorldTransformDirty(true, true);
        internal->addSpatial(box.get(), *viewer.getTagMap(), false);
        viewer.update();
        viewer.update();

        ((*layer).*c.show)(true);
        viewer.update();
        EXPECT_EQ(box->getWorldTransform().getTranslation(), QxVec3f(10.0f, 20.0f, 0.0f)) << c.what;
        const QxBoundingBox* placed = box->getWorldBound() ? box->getWorldBound()->asBoundingBox() : nullptr;
        ASSERT_TRUE(placed && placed->isValid()) << c.what;
        EXPECT_EQ(placed->getCenter(), QxVec3f(10.0f, 20.0f, 0.0f)) << c.what;
    }
}

// What the layer manager reads of a layer by name: no handle for an unknown name, and its opacity as the
// float of its "alpha" channel, which a fade starts from.
TEST(LayerManager, APublicLayerGivesItsOpacityAsItsAlphaChannel)
{
    TestEngine engine(mscDatasets);
    ASSERT_EQ(engine.viewer().loadDataset(0), 0);
    QxLayerManager& manager = *engine.engine().getLayerManager();
    EXPECT_FALSE(manager.editLayer("nowhere"));
    QxEngine::QxRefPtr<QxEngine::QxLayer> layer = manager.editLayer("roofs");
    ASSERT_TRUE(layer);

    QxSpatial* node = layer->getHostedPrivate()->getLayer()->getNode();
    for (float alpha : {1.0f, 0.25f, 0.0f}) {
        // Through the animation target, as a running fade would.
        node->getAnimationTarget(QxEngine::QxAnimationChannels::mscAlpha)
            ->setValue(QxAnimationValue::fromFloat(alpha));
        const QxEngine::QxAnimationChannelValue value =
            layer->getAnimationChannelValue(QxEngine::QxAnimationChannels::mscAlpha);
        EXPECT_EQ(value.mKind, QxEngine::QxAnimationChannelValue::eFloat) << alpha;
        EXPECT_EQ(value.mFloats[0], alpha);
    }
}

// A layer's system follows its node: positions in it convert through the node's placement.
TEST(LayerManager, LayerSystemFollowsTheLayerNode)
{
    TestEngine engine(mscDatasets);
    QxViewer& viewer = engine.viewer();
    ASSERT_EQ(viewer.loadDataset(0), 0);
    QxEngine::QxRefPtr<QxEngine::QxLayer> layer = engine.engine().getLayerManager()->editLayer("roofs");
    layer->setPosition(QxEngine::QxPosition(100.0, 0.0, 20.0, engine.engine().getPositionToolbox()->getSceneSRS()),
                       true);
    QxUpdateVisitor update(*viewer.getTagMap(), viewer.getCamera());
    update.setCullingEnabled(false);
    update.beginFrame();
    viewer.getSceneRoot()->accept(update);

    QxEngine::QxPosition p(1.0, 2.0, 3.0, layer->getSRS());
    engine.engine().getPositionToolbox()->convert(p, engine.engine().getPositionToolbox()->getSceneSRS());
    EXPECT_DOUBLE_EQ(p.mXOrLongitude, 101.0);
    EXPECT_DOUBLE_EQ(p.mYOrLatitude, 2.0);
    EXPECT_DOUBLE_EQ(p.mZOrAltitude, 23.0);
}

// The instance factory's layers are empty layers under the scene root, outside the manager's list, and
// leave the scene with their last handle.
TEST(LayerManager, InstanceFactoryMakesStandAloneLayers)
{
    TestEngine engine(mscDatasets);
    QxViewer& viewer = engine.viewer();
    QxEngine::QxInstanceFactory factory(&engine.application(), &engine.engine());
    auto layout = std::make_shared<QxEngine::QxQuadtreeLayoutDescriptor>(512.0f, 3);
    QxEngine::QxRefPtr<QxEngine::QxLayer> layer =
        factory.instantiate(new QxEngine::QxLayerDescriptor("markers", layout));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->getName(), "markers");
    EXPECT_TRUE(std::isnan(layer->getLODFactor()));
    layer->setLODFactor(2.0f);
    EXPECT_TRUE(std::isnan(layer->getLODFactor()));
    ::QxLayer* internal = layer->getHostedPrivate()->getLayer();
    EXPECT_NE(internal->editSpatialLayout(), nullptr);
    QxSpatial* node = internal->getNode();
    EXPECT_EQ(node->getParent(), viewer.getSceneRoot());
    EXPECT_TRUE(engine.engine().getLayerManager()->getLayers().empty());

    layer = nullptr;
    viewer.runPendingTasks();
    // Only the configuration's text overlay stays.
    ASSERT_EQ(viewer.getSceneRoot()->getNumChildren(), 1u);
    EXPECT_EQ(viewer.getSceneRoot()->getChild(0)->getName(), "textOverlay");
}
