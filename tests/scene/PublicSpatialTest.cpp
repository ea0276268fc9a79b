/*
 * Tests the public handles for spatials, lights, layers and animations against the scene objects
 * behind them. The fixture puts a node under a viewer's scene root and ties a public spatial to it
 * through its private part; a test then calls the handle and reads the node, or changes the node
 * and asks the handle. Some effects come later or elsewhere: detaching waits for the viewer's
 * pending tasks, and hiding shows in the next update traversal. Position conversion needs a loaded
 * dataset, so that test loads one first.
 */
#include "support/LayerTestHost.h"
#include "support/TestEngine.h"

#include "animation/QxAnimationBinding.h"
#include "animation/QxAnimationChannel.h"
#include "animation/QxEngineAnimation.h"
#include "animation/QxVec3AnimationTarget.h"
#include "application/loading/QxPendingTask.h"
#include "camera/QxAnimation.h"
#include "foundation/QxMetricSRS.h"
#include "foundation/QxPositionToolbox.h"
#include "lights/QxLightPrivate.h"
#include "positions/QxMetricSRSImpl.h"
#include "renderstates/QxDepthState.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxEngineSpatial.h"
#include "scene/QxIntContext.h"
#include "scene/QxLight.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialCallback.h"
#include "scene/QxSpatialPrivate.h"
#include "scene/QxUpdateVisitor.h"
#include "transforms/QxTransform.h"

#include <cmath>
#include <functional>
#include <random>

using QxEngine::QxOrientation;
using QxEngine::QxPosition;

namespace {

// A node under the viewer's scene root with a public handle on it.
class PublicSpatialTest : public ::testing::Test
{
protected:
    PublicSpatialTest() : engine(datasetsXml({{"d", {"ground"}}}))
    {
        // The fixture keeps its own reference to the node, so a test can drop the handle or detach
        // the node and still inspect it.
        node = new QxNode();
        viewer().getSceneRoot()->addChild(node.get());
        handle = new QxEngine::QxSpatial();
        handle->setPrivate(new QxEngine::QxSpatialPrivate(handle.get(), node, nullptr, &engine.engine()));
    }

    QxEngine::QxViewer& viewer() { return engine.viewer(); }
    QxSpatialTag cullTag() { return viewer().getTagMap()->getOrCreateTag("cull"); }
    // The cull value of the node: -1 without a cull context.
    int cullValue(QxSpatial& spatial)
    {
        const QxSpatialContext* context = spatial.getContext(cullTag());
        return context ? context->asIntContext()->getValue() : -1;
    }

    // Declared first and therefore destroyed last: the handle and the node go while the engine
    // they refer to still exists.
    TestEngine engine;
    QxRefPtr<QxNode> node;
    QxEngine::QxRefPtr<QxEngine::QxSpatial> handle;
};

// Counts how often the update traversal reaches the node it is attached to, which is how a test
// tells a skipped node from a visited one.
class CountingCallback : public QxSpatialCallback
{
public:
    void notifyUpdateBound(QxSpatial::CallbackType, QxSpatial*, QxNodeVisitor*) override {}
    void notifyUpdate(QxSpatial::CallbackType, QxSpatial*, QxUpdateVisitor*) override { ++mRuns; }
    int mRuns = 0;
};

bool isNaN(float value)
{
    return std::isnan(value);
}

} // namespace

// Handles without an implementation, or whose implementation has no node, ignore their setters and answer
// neutral values.
TEST_F(PublicSpatialTest, HandlesWithoutImplementationAnswerNeutralValues)
{
    QxEngine::QxRefPtr<QxEngine::QxSpatial> bareSpatial(new QxEngine::QxSpatial());
    QxEngine::QxRefPtr<QxEngine::QxSpatial> nodelessSpatial(new QxEngine::QxSpatial());
    nodelessSpatial->setPrivate(
        new QxEngine::QxSpatialPrivate(nodelessSpatial.get(), nullptr, nullptr, &engine.engine()));
    QxEngine::QxRefPtr<QxEngine::QxLight> bareLight(new QxEngine::QxLight());
    QxEngine::QxRefPtr<QxEngine::QxLight> nodelessLight(new QxEngine::QxLight());
    nodelessLight->setPrivate(new QxEngine::QxLightPrivate(nullptr, &engine.engine()));
    QxEngine::QxRefPtr<QxEngine::QxLayer> bareLayer(new QxEngine::QxLayer());

    QxEngine::QxRefPtr<QxEngine::QxAnimation> animation(new QxEngine::QxAnimation());
    const QxPosition somewhere(1.0, 2.0, 3.0, engine.engine().getPositionToolbox()->getSceneSRS());
    // The setters need only return here; that they left no trace follows from the getters checked
    // below. The cast gives the three pointers one type, which the braced list needs.
    for (QxEngine::QxSpatial* spatial :
         {bareSpatial.get(), nodelessSpatial.get(), static_cast<QxEngine::QxSpatial*>(bareLayer.get())}) {
        spatial->setPosition(somewhere, true);
        spatial->setOrientation(QxOrientation{10.0f, 20.0f, 30.0f});
        spatial->setScale(2.0f);
        spatial->setVisible(true);
        spatial->setZIndex(4);
        spatial->setDrawOnTop(true);
        spatial->setAnimation("walk", animation);
    }
    for (QxEngine::QxLight* light : {bareLight.get(), nodelessLight.get()}) {
        light->setPosition(somewhere);
        light->setDiffuse(QxEngine::QxColor{0.5f, 0.5f, 0.5f, 0.5f});
        light->setSpotCutoff(0.5);
        light->setSpotExponent(2.0);
        light->setDirectional(true);
        light->setAnimation("glow", animation);
    }
    bareLayer->setLODFactor(2.0f);
    bareLayer->setHostedVisible(false);

    struct Case
    {
        const char* what;
        // A null function marks a case that does not apply to that kind of handle, and the loop
        // skips it.
        std::function<bool(QxEngine::QxSpatial&)> spatial;
        std::function<bool(QxEngine::QxLight&)> light;
    };
    const Case cases[] = {
        {"no position",
         [](QxEngine::QxSpatial& s) {
             const QxPosition p = s.getPosition();
             return !p.mSRS.valid() && p.mXOrLongitude == 0.0 && p.mYOrLatitude == 0.0 && p.mZOrAltitude == 0.0;
         },
         [](QxEngine::QxLight& l) {
             const QxPosition p = l.getPosition();
             return !p.mSRS.valid() && p.mXOrLongitude == 0.0 && p.mYOrLatitude == 0.0 && p.mZOrAltitude == 0.0;
         }},
        {"no orientation",
         [](QxEngine::QxSpatial& s) {
             const QxOrientation o = s.getOrientation();
             return o.mFirst == 0.0f && o.mSecond == 0.0f && o.mThird == 0.0f;
         },
         [](QxEngine::QxLight& l) {
             const QxOrientation o = l.getOrientation();
             return o.mFirst == 0.0f && o.mSecond == 0.0f && o.mThird == 0.0f;
         }},
        {"no animation",
         [](QxEngine::QxSpatial& s) {
             std::list<std::string> names;
             s.getAnimationNames(names);
             return !s.getAnimation("walk") && !s.editAnimation("walk") && names.empty();
         },
         [](QxEngine::QxLight& l) {
             std::list<std::string> names;
             l.getAnimationNames(names);
             return !l.getAnimation("glow") && names.empty();
         }},
        {"spatial: scale NaN, z-index 0, not on top, hidden, channel kind 7",
         [](QxEngine::QxSpatial& s) {
             return isNaN(s.getScale()) && s.getZIndex() == 0 && !s.isDrawnOnTop() && !s.isVisible() &&
                    s.getAnimationChannelValue("position").mKind == QxEngine::QxAnimationChannelValue::eNone;
         },
         nullptr},
        {"light: colours (0, 0, 0, 1), cutoff -1, exponent 0, not directional", nullptr,
         [](QxEngine::QxLight& l) {
             // The diffuse answer is opaque black although the setter asked for 0.5 in all four
             // channels, and the cutoff is -1 although 0.5 was set.
             const QxEngine::QxColor c = l.getDiffuse();
             const QxEngine::QxColor a = l.getAmbient();
             return c.mRed == 0.0f && c.mGreen == 0.0f && c.mBlue == 0.0f && c.mAlpha == 1.0f &&
                    a.mAlpha == 1.0f && l.getSpotCutoff() == -1.0 && l.getSpotExponent() == 0.0 &&
                    !l.isDirectional();
         }},
    };
    for (const Case& c : cases) {
        if (c.spatial) {
            EXPECT_TRUE(c.spatial(*bareSpatial)) << c.what << " (bare spatial)";
            EXPECT_TRUE(c.spatial(*nodelessSpatial)) << c.what << " (spatial without node)";
            EXPECT_TRUE(c.spatial(*bareLayer)) << c.what << " (bare layer)";
        }
        if (c.light) {
            EXPECT_TRUE(c.light(*bareLight)) << c.what << " (bare light)";
            EXPECT_TRUE(c.light(*nodelessLight)) << c.what << " (light without node)";
        }
    }
    EXPECT_EQ(bareLayer->getName(), "");
    EXPECT_TRUE(isNaN(bareLayer->getLODFactor()));
    EXPECT_TRUE(isNaN(bareLayer->getLoadFactor()));
    EXPECT_FALSE(bareLayer->getSRS().valid());
}

// Angles set are the angles got back: the first in [0, 360), the others as given; also for a hidden node,
// which the update passes skip.
TEST_F(PublicSpatialTest, OrientationComesBackAsSet)
{
    // The fixed seed draws the same 200 orientations whenever the test is repeated, so a failure
    // can be reproduced.
    std::mt19937 random(20240611);
    // Two full turns either way exercise the reduction of the first angle. Pitch stops short of 90
    // degrees, where heading and roll act about the same axis and cannot be told apart, and roll
    // stops short of 180, where -180 and 180 are the same.
    std::uniform_real_distribution<float> heading(-720.0f, 720.0f);
    std::uniform_real_distribution<float> pitch(-85.0f, 85.0f);
    std::uniform_real_distribution<float> roll(-179.0f, 179.0f);
    for (int i = 0; i < 200; ++i) {
        const QxOrientation set{heading(random), pitch(random), roll(random)};
        handle->setVisible(i % 2 == 0);
        handle->setOrientation(set);
        const QxOrientation got = handle->getOrientation();
        ASSERT_GE(got.mFirst, 0.0f);
        ASSERT_LT(got.mFirst, 360.0f);
        // fmod keeps the sign of its argument, hence the added turn and the second fmod: -450
        // becomes -90, then 270; 390 becomes 30, then 390, then 30 again.
        const float expectedFirst = std::fmod(std::fmod(set.mFirst, 360.0f) + 360.0f, 360.0f);
        // Compared on the circle: 359.9995 and 0.0001 are neighbours.
        const float firstDifference = std::fabs(std::remainder(got.mFirst - expectedFirst, 360.0f));
        EXPECT_LT(firstDifference, 1e-3f) << set.mFirst;
        EXPECT_NEAR(got.mSecond, set.mSecond, 1e-3f);
        EXPECT_NEAR(got.mThird, set.mThird, 1e-3f);
    }
}

TEST_F(PublicSpatialTest, SetPositionRelabelsOrConvertsMetricPositions)
{
    // Conversions need a selected dataset (this one has no projection).
    ASSERT_EQ(viewer().loadDataset(0), 0);
    QxEngine::QxPositionToolbox& toolbox = *engine.engine().getPositionToolbox();
    // A metric system placed 100 m east of the scene's origin.
    QxEngine::QxRefPtr<QxEngine::QxSRS> shifted(new QxEngine::QxMetricSRS());
    QxMetricSRSImpl* frame = new QxMetricSRSImpl(shifted.get());
    shifted->setImpl(frame);
    // A point's own coordinates go through this matrix into the scene: x = 1 becomes 101.
    frame->setMatrix(QxMatrix4f::translation(100.0f, 0.0f, 0.0f));
    // A parent placement: positions read back are world positions.
    node->detachFromParent();
    QxRefPtr<QxNode> parent(new QxNode());
    // The parent lifts the node by 10, so the position read back has z = 3 + 10 = 13 while the
    // node's own translation keeps z = 3.
    parent->editLocalTransform().setTranslation(QxVec3f(0.0f, 0.0f, 10.0f));
    parent->addChild(node.get());
    viewer().getSceneRoot()->addChild(parent.get());
    // A node animated through its "position" target gets the position there too.
    QxRefPtr<QxVec3AnimationTarget> target(new QxVec3AnimationTarget());
    node->setAnimationTarget("position", target.get());

    struct Case
    {
        const char* what;
        QxEngine::QxConstRefPtr<QxEngine::QxSRS> srs;
        bool relabel;
        QxVec3f local;
    };
    // Relabelling takes the three numbers of a metric position as scene coordinates, so 1 stays 1;
    // converting applies the shift and gives 101. For a position already in the scene system both
    // ways agree.
    const Case cases[] = {
        {"metric, relabelled", shifted, true, QxVec3f(1.0f, 2.0f, 3.0f)},
        {"metric, converted", shifted, false, QxVec3f(101.0f, 2.0f, 3.0f)},
        {"scene, relabelled", toolbox.getSceneSRS(), true, QxVec3f(1.0f, 2.0f, 3.0f)},
        {"scene, converted", toolbox.getSceneSRS(), false, QxVec3f(1.0f, 2.0f, 3.0f)},
    };
    for (const Case& c : cases) {
        handle->setPosition(QxPosition(1.0, 2.0, 3.0, c.srs), c.relabel);
        const QxVec3f translation = node->getLocalTransform().getTranslation();
        const QxPosition world = handle->getPosition();
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(translation[i], c.local[i]) << c.what;
            EXPECT_FLOAT_EQ(target->getValue().mWords[i], c.local[i]) << c.what;
        }
        EXPECT_TRUE(world.mSRS == toolbox.getSceneSRS()) << c.what;
        EXPECT_DOUBLE_EQ(world.mXOrLongitude, c.local[0]) << c.what;
        EXPECT_DOUBLE_EQ(world.mZOrAltitude, c.local[2] + 10.0) << c.what;
    }
    EXPECT_EQ(handle->getAnimationChannelValue("position").mKind, QxEngine::QxAnimationChannelValue::eVec3);

    // A geo-referenced position is converted even when relabelling is asked for; without a projection
    // that conversion fails (NaN) rather than passing the degrees off as metres.
    handle->setPosition(QxPosition(1.0, 2.0, 3.0, toolbox.getGeoReferencedSRS()), true);
    EXPECT_TRUE(std::isnan(node->getLocalTransform().getTranslation()[0]));
}

// Visibility is a "cull" context of value 0; showing removes only such a context, and the update pass skips
// what is hidden.
TEST_F(PublicSpatialTest, VisibilityGoesThroughTheCullContext)
{
    struct Case
    {
        int before;
        bool visible;
        int after;
    };
    // Hiding writes 0 over whatever was there, even over 1. Showing takes away only a 0: with 1
    // the context stays, and the handle still reports visible, because its answer is no only for
    // 0.
    const Case cases[] = {{-1, false, 0}, {0, false, 0}, {1, false, 0},
                          {-1, true, -1}, {0, true, -1}, {1, true, 1}};
    QxRefPtr<CountingCallback> callback(new CountingCallback());
    node->addUpdateCallback(callback.get());
    QxUpdateVisitor update(*viewer().getTagMap(), viewer().getCamera());
    // With culling off, the cull context alone decides whether the traversal enters the node.
    update.setCullingEnabled(false);
    for (const Case& c : cases) {
        // Setting a null context removes it, which brings each case back to no context before its
        // own start value goes in.
        if (node->hasContext(cullTag()))
            node->setContext(cullTag(), nullptr);
        if (c.before >= 0)
            node->setContext(cullTag(), new QxIntContext(c.before));
        // Cleared first so that the check below sees the flag raised by setVisible itself. It is
        // raised at the root, and also when the value was already right, as in showing a node that
        // had no context.
        viewer().getSceneRoot()->setContextDirty(false);
        handle->setVisible(c.visible);
        EXPECT_EQ(cullValue(*node), c.after) << c.before << " " << c.visible;
        EXPECT_EQ(handle->isVisible(), c.after != 0) << c.before << " " << c.visible;
        EXPECT_TRUE(viewer().getSceneRoot()->isContextDirty());

        // The counter runs on across the cases, so the visit is measured as a difference of 1 or
        // 0.
        const int runs = callback->mRuns;
        update.beginFrame();
        viewer().getSceneRoot()->accept(update);
        // Value 1 keeps the node out of the update pass as well.
        EXPECT_EQ(callback->mRuns - runs, c.after < 0 ? 1 : 0) << c.before << " " << c.visible;
    }
}

TEST_F(PublicSpatialTest, DrawOnTopSwitchesTheDepthTestOfEveryBatch)
{
    QxRenderingTechniqueLibrary techniques;
    defineTechnique(techniques, "plain", {}, {});
    QxRefPtr<QxVisual> first(visualWithBatches(2));
    QxRefPtr<QxVisual> second(visualWithBatches(1));
    for (QxVisual* visual : {first.get(), second.get()}) {
        for (const auto& batch : visual->getModel()->getRenderBatches())
            batch->setTechnique(techniques.createInstance("plain"));
        node->addChild(visual);
    }
    EXPECT_FALSE(handle->isDrawnOnTop());

    handle->setDrawOnTop(true);
    EXPECT_TRUE(handle->isDrawnOnTop());
    for (QxVisual* visual : {first.get(), second.get()})
        for (const auto& batch : visual->getModel()->getRenderBatches()) {
            QxStateSet* pass = batch->getTechnique()->getPassStateSet(0);
            // The depth state must belong to the instance's own pass; one written into the shared
            // technique would reach other instances that inherit from it.
            ASSERT_TRUE(pass->hasOwnDepthState());
            EXPECT_FALSE(pass->getDepthState()->isEnabled());
            // Only the test is switched off; depth is still written.
            EXPECT_TRUE(pass->getDepthState()->isWritable());
        }
    handle->setDrawOnTop(false);
    EXPECT_FALSE(handle->isDrawnOnTop());

    // A depth state the pass inherits from its technique counts too.
    techniques.getOrCreateTechnique("plain")->getPassStateSet(0)->editDepthState()->setEnabled(false);
    // The new instance is created after the technique was edited and so inherits the disabled
    // test. Only this batch gets it; the other two keep the enabled state set above, and the
    // handle still reports on top.
    first->getModel()->getRenderBatches()[0]->setTechnique(techniques.createInstance("plain"));
    EXPECT_TRUE(handle->isDrawnOnTop());

    // A handle on a single visual has no say.
    QxEngine::QxRefPtr<QxEngine::QxSpatial> single(new QxEngine::QxSpatial());
    // The private part wraps a visual directly here, not a node with visuals below it; drawing on
    // top then neither takes effect nor is reported.
    single->setPrivate(new QxEngine::QxSpatialPrivate(single.get(), second.get(), nullptr, &engine.engine()));
    single->setDrawOnTop(true);
    EXPECT_FALSE(single->isDrawnOnTop());
    EXPECT_TRUE(second->getModel()
                    ->getRenderBatches()[0]
                    ->getTechnique()
                    ->getPassStateSet(0)
                    ->getDepthState()
                    ->isEnabled());
}

TEST_F(PublicSpatialTest, ZIndexFollowsTheFirstVisual)
{
    QxRefPtr<QxVisual> first(visualWithBatches(1));
    QxRefPtr<QxVisual> second(visualWithBatches(1));
    node->addChild(first.get());
    node->addChild(second.get());
    // The value goes to both visuals, and the viewer is told that the render order changed.
    handle->setZIndex(3);
    EXPECT_EQ(first->getZIndex(), 3);
    EXPECT_EQ(second->getZIndex(), 3);
    EXPECT_TRUE(viewer().isRenderOrderChanged());
    // The first visual already has the value: nothing changes, even where others differ.
    second->setZIndex(5);
    handle->setZIndex(3);
    EXPECT_EQ(second->getZIndex(), 5);
    EXPECT_EQ(handle->getZIndex(), 3);
}

TEST_F(PublicSpatialTest, ScaleIsUniformOrNaN)
{
    handle->setScale(2.0f);
    EXPECT_FLOAT_EQ(handle->getScale(), 2.0f);
    // One differing axis is enough: (1, 2, 1) has no single factor to return.
    node->editLocalTransform().setScale(QxVec3f(1.0f, 2.0f, 1.0f));
    EXPECT_TRUE(isNaN(handle->getScale()));
}

// Detaching waits for the viewer's pending tasks, whether asked for or caused by releasing the handle.
TEST_F(PublicSpatialTest, RemoveFromParentStaysAttachedUntilPendingTasksRun)
{
    // Called on the private part, this only queues the detaching; the node leaves its parent when
    // the viewer runs its tasks, and the handle stays tied to it afterwards.
    handle->getPrivate()->removeFromParent();
    EXPECT_EQ(node->getParent(), viewer().getSceneRoot());
    viewer().runPendingTasks();
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(handle->getPrivate()->getNode(), node.get());

    viewer().getSceneRoot()->addChild(node.get());
    // Drops the fixture's reference, the only one this test has to the handle. The node's link
    // back to the private part is cleared at once, while the detaching is queued as before.
    handle = nullptr;
    EXPECT_EQ(node->getPrivate(), nullptr);
    EXPECT_EQ(node->getParent(), viewer().getSceneRoot());
    viewer().runPendingTasks();
    EXPECT_EQ(node->getParent(), nullptr);
}

TEST_F(PublicSpatialTest, AnimationsAreHostedInTheNodesAnimationContext)
{
    QxRefPtr<QxEngineAnimation> walk(new QxEngineAnimation());
    // The channel starts with an empty node name, which the local case below fills in.
    walk->addChannel("", "position", nullptr);
    QxEngine::QxRefPtr<QxEngine::QxAnimation> animation(new QxEngine::QxAnimation());
    animation->setBinding(new QxAnimationBinding(walk.get(), animation.get(), &engine.engine()));

    handle->setAnimation("walk", animation);
    QxEngine::QxRefPtr<QxEngine::QxAnimation> a = handle->getAnimation("walk");
    QxEngine::QxRefPtr<QxEngine::QxAnimation> b = handle->getAnimation("walk");
    ASSERT_TRUE(a && b);
    // Each call makes a new public object, but the bindings lead to the same engine animation.
    // Identity therefore has to be compared on the engine side.
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->getBinding()->getEngineAnimation(), walk.get());
    EXPECT_EQ(b->getBinding()->getEngineAnimation(), walk.get());

    // Stores the animation under the name local and points its channel at a fixed node name. The
    // engine animation is changed in place, so the walk entry, which shares it, sees the new name
    // too.
    handle->setLocalAnimation(animation);
    QxEngine::QxRefPtr<QxEngine::QxAnimation> local = handle->getAnimation("local");
    ASSERT_TRUE(local);
    EXPECT_EQ(local->getBinding()->getEngineAnimation(), walk.get());
    EXPECT_EQ(walk->getChannels().front()->getNodeName(), "qx_local_animation_node");
    std::list<std::string> names;
    handle->getAnimationNames(names);
    // Sorted, so that the check does not depend on the order in which the names are returned.
    names.sort();
    EXPECT_EQ(names, (std::list<std::string>{"local", "walk"}));

    QxEngine::QxRefPtr<QxEngine::QxAnimation> none;
    // An empty reference under an existing name removes the entry.
    handle->setAnimation("walk", none);
    EXPECT_FALSE(handle->getAnimation("walk"));
}
