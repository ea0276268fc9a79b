#include "support/AnimationTestSupport.h"
#include "support/ExpectNear.h"
#include "support/TestEngine.h"

#include "animation/QxAnimatableBinding.h"
#include "animation/QxAnimatableContext.h"
#include "animation/QxAnimationBinding.h"
#include "animation/QxAnimationCallbackRelay.h"
#include "animation/QxAnimationContext.h"
#include "animation/QxAnimationManager.h"
#include "animation/QxAnimationTarget.h"
#include "animation/QxEngineAnimation.h"
#include "bounds/QxBoundingSphere.h"
#include "camera/QxAnimation.h"
#include "camera/QxIAnimationCallback.h"
#include "clock/QxClock.h"
#include "keyframes/QxQuatKeyframeContainer.h"
#include "keyframes/QxVec3KeyframeContainer.h"
#include "scene/QxEngineSpatial.h"
#include "scene/QxFindNodeByNameVisitor.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialPrivate.h"
#include "scene/QxSpatialTagMap.h"
#include "transforms/QxTransform.h"

#include <cmath>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

class CountingCallback : public QxEngine::QxIAnimationCallback
{
public:
    void onFinish(QxEngine::QxRefPtr<QxEngine::QxAnimation> animation) override
    {
        ++mCalls;
        mLast = animation.get();
    }
    int mCalls = 0;
    QxEngine::QxAnimation* mLast = nullptr;
};

// A node named "box" under the scene root whose transform may be animated, with content in view and a
// public handle, on an engine whose clock the test sets. Frames run as the application runs them: update, render,
// post-draw.
class AnimationPlayback : public ::testing::Test
{
protected:
    AnimationPlayback() : engine(datasetsXml({{"d", {"ground"}}}))
    {
        ManualClock::msNow = 1000000000;
        QxClock::setSource(&ManualClock::read);
        lookStraightDown(viewer(), 100);
        box = new QxNode();
        box->setName("box");
        viewer().getSceneRoot()->addChild(box.get());
        box->setContext(tag("animatable"), new QxAnimatableContext(1, tag("animatable")));
        // Something in view below the node, wherever the animations take it: what is out of view is not
        // updated.
        content = new QxSpatial();
        content->setName("content");
        content->setBound(new QxBoundingSphere(QxVec3f(0, 0, 0), 500.0f));
        box->addChild(content);
        handle = new QxEngine::QxSpatial();
        handle->setPrivate(new QxEngine::QxSpatialPrivate(handle.get(), box, nullptr, &engine.engine()));
    }
    ~AnimationPlayback() override { QxClock::setSource(nullptr); }

    QxEngine::QxViewer& viewer() { return engine.viewer(); }
    QxSpatialTag tag(const std::string& name) { return viewer().getTagMap()->getOrCreateTag(name); }
    static void advance(double seconds) { ManualClock::advance(seconds); }

    // As instantiation makes it: the viewer's manager and tags, a handle, and a finish callback.
    QxEngine::QxRefPtr<QxEngine::QxAnimation> animation(QxEngineAnimation* engineAnimation,
                                                        CountingCallback* callback = nullptr)
    {
        engineAnimation->setAnimationManager(viewer().getAnimationManager());
        engineAnimation->setTagMap(viewer().getTagMap());
        QxEngine::QxRefPtr<QxEngine::QxAnimation> made(new QxEngine::QxAnimation());
        made->setBinding(new QxAnimationBinding(engineAnimation, made.get(), &engine.engine()));
        if (callback) {
            QxEngine::QxRefPtr<QxEngine::QxIAnimationCallback> counted(callback);
            made->getBinding()->setCallback(counted);
            engineAnimation->setRelay(new QxAnimationCallbackRelay(counted, &engine.engine()));
        }
        return made;
    }

    // Duration 2: position from (0, 0, 0) to (4, 0, 0), a quarter turn about z, scale from 1 to 3.
    QxEngineAnimation* moveTurnAndGrow(const std::string& nodeName = "")
    {
        auto* made = new QxEngineAnimation;
        made->setDuration(2.0f);
        made->addChannel(
            nodeName, "position",
            keyframes<QxVec3KeyframeContainer, QxVec3f>({{0, QxVec3f(0, 0, 0)}, {2, QxVec3f(4, 0, 0)}}));
        made->addChannel(nodeName, "orientation",
                         keyframes<QxQuatKeyframeContainer, QxQuatf>({{0, turnAboutZ(0)}, {2, turnAboutZ(1.5f)}}));
        made->addChannel(
            nodeName, "scale",
            keyframes<QxVec3KeyframeContainer, QxVec3f>({{0, QxVec3f(1, 1, 1)}, {2, QxVec3f(3, 3, 3)}}));
        return made;
    }

    void update() { engine.context().update(); }
    void renderAndPostDraw()
    {
        engine.context().render();
        engine.engine().runPostDrawCallbacks(&engine.context());
    }
    void frame()
    {
        update();
        renderAndPostDraw();
    }

    QxAnimationContext* animationContext(QxSpatial& node)
    {
        return static_cast<QxAnimationContext*>(node.getContext(tag("animation")));
    }

    TestEngine engine;
    QxRefPtr<QxNode> box;
    QxSpatial* content;
    QxEngine::QxRefPtr<QxEngine::QxSpatial> handle;
};

void expectTransform(const QxTransform& transform, float u, const char* when)
{
    SCOPED_TRACE(when);
    expectNear(transform.getTranslation(), QxVec3f(4.0f * u, 0, 0), "position");
    expectNear(transform.getScale(), QxVec3f(1 + 2 * u, 1 + 2 * u, 1 + 2 * u), "scale");
    const QxQuatf rotation = QxQuatf::fromMatrix(transform.getRotation());
    const QxQuatf expected = turnAboutZ(1.5f * u);
    EXPECT_NEAR(std::fabs(rotation[2]), expected[2], 1e-4f);
    EXPECT_NEAR(std::fabs(rotation[3]), expected[3], 1e-4f);
}

} // namespace

TEST_F(AnimationPlayback, AnAnimationSetOnANodeMovesTurnsAndScalesItAndReportsItsEndOnceAfterTheFrame)
{
    CountingCallback* callback = new CountingCallback;
    QxEngine::QxRefPtr<QxEngine::QxIAnimationCallback> keep(callback);
    QxEngine::QxRefPtr<QxEngine::QxAnimation> walk = animation(moveTurnAndGrow(), callback);
    handle->setAnimation("walk", walk);
    walk->start(0.0f, -1, -1, -1);
    EXPECT_TRUE(viewer().isRedrawRequested());

    struct Step
    {
        double after;
        float u;
    };
    for (const Step& step : {Step{0.5, 0.25f}, Step{0.5, 0.5f}, Step{0.5, 0.75f}}) {
        advance(step.after);
        frame();
        expectTransform(box->getLocalTransform(), step.u, "while playing");
        EXPECT_EQ(callback->mCalls, 0);
    }

    // The frame that finds the end sets the end values and finishes the run; the report comes after the
    // frame is drawn, once.
    advance(0.75);
    update();
    expectTransform(box->getLocalTransform(), 1.0f, "at the end");
    EXPECT_FALSE(walk->isPlaying());
    EXPECT_TRUE(viewer().getAnimationManager()->empty()) << "finishing unschedules the end alarm";
    EXPECT_EQ(callback->mCalls, 0);
    renderAndPostDraw();
    EXPECT_EQ(callback->mCalls, 1);
    EXPECT_EQ(callback->mLast, walk.get());
    for (int i = 0; i < 3; ++i) {
        advance(0.5);
        frame();
    }
    EXPECT_EQ(callback->mCalls, 1);
    EXPECT_TRUE(engine.engine().getPostDrawCallbacks().empty());

    // Detached: the node's targets are free again.
    QxAnimationTarget* position = box->getAnimationTarget("position");
    ASSERT_NE(position, nullptr);
    EXPECT_FALSE(position->isDriven());
}

// The node's binding rests once nothing of its context plays (an idle node pays nothing for it at a frame):
// whatever starts an animation again, or brings one that plays, must have it move the node from the very
// frame that follows, as when the binding ran at every frame.
TEST_F(AnimationPlayback, TheBindingRestsWhileNothingPlaysAndWhatStartsAnAnimationWakesIt)
{
    using Handle = QxEngine::QxRefPtr<QxEngine::QxAnimation>;
    Handle walk;
    const auto hostNew = [&] {
        walk = animation(moveTurnAndGrow());
        handle->setAnimation("walk", walk);
    };
    const auto startFromZero = [&] { walk->start(0.0f, 0.0f, -1, -1); };
    struct Step
    {
        // Done before the clock advances and the frame runs; may be empty.
        std::function<void()> act;
        double after;
        // The node's place along the run after the frame (negative: not checked), and whether the binding
        // then rests.
        float u;
        bool resting;
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"played to its end, then started again",
         {{startFromZero, 0.5, 0.25f, false},
          {{}, 2.0, 1.0f, true},
          {{}, 0.5, 1.0f, true},
          {startFromZero, 0.5, 0.25f, false},
          {{}, 0.5, 0.5f, false}}},
        {"replaced, while resting, by one that then starts",
         {{startFromZero, 2.5, 1.0f, true}, {hostNew, 0.5, 1.0f, true}, {startFromZero, 1.0, 0.5f, false}}},
        {"replaced while playing by one that starts at once",
         {{startFromZero, 0.5, 0.25f, false},
          {[&] {
               hostNew();
               startFromZero();
           },
           1.5, 0.75f, false},
          {{}, 1.0, 1.0f, true}}},
        {"stopped while playing, then started",
         {{startFromZero, 0.5, 0.25f, false},
          {[&] { walk->stop(); }, 0.5, -1.0f, true},
          {startFromZero, 1.0, 0.5f, false}}},
        {"paused while playing, then started",
         {{startFromZero, 0.5, 0.25f, false},
          {[&] { walk->pause(); }, 0.5, 0.25f, true},
          {startFromZero, 0.5, 0.25f, false}}},
        {"taken off while playing, then another hosted and started",
         {{startFromZero, 0.5, 0.25f, false},
          {[&] {
               Handle none;
               handle->setAnimation("walk", none);
           },
           0.5, -1.0f, true},
          {[&] {
               hostNew();
               startFromZero();
           },
           0.5, 0.25f, false}}},
        {"started with a delay while resting: the values wait for the start time",
         {{startFromZero, 2.5, 1.0f, true},
          {[&] { walk->start(1.0f, 0.0f, -1, -1); }, 0.5, 1.0f, false},
          {{}, 1.0, 0.25f, false}}},
        {"a seek while resting sets the values, and it rests again",
         {{startFromZero, 2.5, 1.0f, true}, {[&] { walk->seek(1.0f); }, 0.5, 0.5f, true}, {{}, 0.5, 0.5f, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hostNew();
        QxAnimatableBinding* binding = animationContext(*box)->getBinding();
        ASSERT_NE(binding, nullptr);
        int index = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE("step " + std::to_string(index++));
            if (step.act)
                step.act();
            advance(step.after);
            frame();
            if (step.u >= 0.0f)
                expectTransform(box->getLocalTransform(), step.u, "after the frame");
            EXPECT_EQ(binding->isResting(), step.resting);
            EXPECT_EQ(box->isUpdateCallbackResting(binding), step.resting);
        }
        walk->stop();
        Handle none;
        handle->setAnimation("walk", none);
        frame();
    }
}

TEST_F(AnimationPlayback, PauseSeekAndAPauseDuringTheDelay)
{
    QxEngine::QxRefPtr<QxEngine::QxAnimation> walk = animation(moveTurnAndGrow());
    handle->setAnimation(walk);

    // Waiting: the targets are driven but keep their values until the start time.
    walk->start(1.0f, 1.0f, -1, -1);
    frame();
    expectTransform(box->getLocalTransform(), 0.0f, "waiting");
    EXPECT_TRUE(box->getAnimationTarget("position")->isDriven());
    advance(0.5);
    walk->pause();
    frame();
    expectTransform(box->getLocalTransform(), 0.5f, "paused in the delay: the start cursor's values");
    EXPECT_FALSE(box->getAnimationTarget("position")->isDriven());

    // A seek of a paused animation sets the values without playing.
    walk->seek(2.0f);
    frame();
    expectTransform(box->getLocalTransform(), 1.0f, "seeked");
    advance(1.0);
    frame();
    expectTransform(box->getLocalTransform(), 1.0f, "still");
    EXPECT_FALSE(walk->isPlaying());
}

TEST_F(AnimationPlayback, TheFirstAttachmentDrivesASharedTarget)
{
    auto* firstAnimation = new QxEngineAnimation;
    firstAnimation->setDuration(1.0f);
    firstAnimation->addChannel(
        "", "position",
        keyframes<QxVec3KeyframeContainer, QxVec3f>({{0, QxVec3f(1, 0, 0)}, {1, QxVec3f(1, 0, 0)}}));
    auto* secondAnimation = new QxEngineAnimation;
    secondAnimation->setDuration(1.0f);
    secondAnimation->addChannel(
        "", "position",
        keyframes<QxVec3KeyframeContainer, QxVec3f>({{0, QxVec3f(2, 0, 0)}, {1, QxVec3f(2, 0, 0)}}));
    QxEngine::QxRefPtr<QxEngine::QxAnimation> first = animation(firstAnimation);
    QxEngine::QxRefPtr<QxEngine::QxAnimation> second = animation(secondAnimation);
    handle->setAnimation("first", first);
    handle->setAnimation("second", second);

    first->start(0.0f, 0.0f, -1, 10.0f);
    second->start(0.0f, 0.0f, -1, 10.0f);
    advance(0.5);
    frame();
    EXPECT_EQ(box->getLocalTransform().getTranslation()[0], 1.0f);
    const auto& bindings = animationContext(*box)->getBinding()->getBindings();
    EXPECT_EQ(bindings.at("first").size(), 1u);
    EXPECT_EQ(bindings.at("second").size(), 0u) << "its target is driven already";

    // Once the first lets go, the second takes the target when it is attached again.
    first->stop();
    second->stop();
    second->start(0.0f, 0.0f, -1, 10.0f);
    advance(0.5);
    frame();
    EXPECT_EQ(box->getLocalTransform().getTranslation()[0], 2.0f);
}

TEST_F(AnimationPlayback, ChannelsFindNodesByNameAndTheLocalAnimationNode)
{
    // box -> content, a -> b -> three nodes named "leaf", "wheel", "leaf", each with content.
    QxRefPtr<QxNode> a(new QxNode());
    QxRefPtr<QxNode> b(new QxNode());
    box->addChild(a.get());
    a->addChild(b.get());
    for (const char* name : {"leaf", "wheel", "leaf"}) {
        QxNode* leaf = new QxNode();
        leaf->setName(name);
        QxSpatial* leafContent = new QxSpatial();
        leafContent->setBound(new QxBoundingSphere(QxVec3f(0, 0, 0), 500.0f));
        leaf->addChild(leafContent);
        b->addChild(leaf);
    }
    QxFindNodeByNameVisitor finder("leaf");
    box->accept(finder);
    EXPECT_EQ(finder.getResult(), b->getChild(0)) << "the first in breadth-first order";
    QxFindNodeByNameVisitor self("box");
    box->accept(self);
    EXPECT_EQ(self.getResult(), box.get());
    QxFindNodeByNameVisitor nobody("nobody");
    box->accept(nobody);
    EXPECT_EQ(nobody.getResult(), nullptr);

    // A channel addressed to a named node below drives that node.
    QxSpatial* wheel = b->getChild(1);
    wheel->setTag(tag("animatable"), true);
    QxEngine::QxRefPtr<QxEngine::QxAnimation> spin = animation(moveTurnAndGrow("wheel"));
    handle->setAnimation("spin", spin);
    spin->start(0.0f, -1, -1, -1);
    advance(1.0);
    frame();
    expectTransform(wheel->getLocalTransform(), 0.5f, "the named node");
    expectTransform(box->getLocalTransform(), 0.0f, "the host");
    spin->stop();

    // The local animation node goes between the node and its content and takes the local animation.
    QxEngine::QxRefPtr<QxEngine::QxAnimation> bob = animation(moveTurnAndGrow());
    handle->setLocalAnimation(bob);
    bob->start(0.0f, -1, -1, -1);
    advance(1.0);
    frame();
    ASSERT_EQ(box->getNumChildren(), 1u);
    QxSpatial* local = box->getChild(0);
    EXPECT_EQ(local->getName(), "qx_local_animation_node");
    EXPECT_TRUE(local->hasTag(tag("animatable")));
    ASSERT_EQ(local->asNode()->getNumChildren(), 2u);
    EXPECT_EQ(local->asNode()->getChild(0), content);
    EXPECT_EQ(local->asNode()->getChild(1), a.get());
    expectTransform(local->getLocalTransform(), 0.5f, "the local node");
    expectTransform(box->getLocalTransform(), 0.0f, "the host");
    auto* animatable = static_cast<QxAnimatableContext*>(box->getContext(tag("animatable")));
    EXPECT_EQ(animatable->getLocalAnimationNode(box.get()), local) << "made once";
}

TEST(AnimatableContext, TheLocalAnimationNodeGoesBelowSingleChildLevels)
{
    // top -> a -> b -> three children: with depth 3 the local node goes between b and them.
    QxRefPtr<QxNode> top(new QxNode());
    QxNode* a = new QxNode();
    QxNode* b = new QxNode();
    top->addChild(a);
    a->addChild(b);
    for (int i = 0; i < 3; ++i)
        b->addChild(new QxNode());
    const QxSpatial* second = b->getChild(1);
    QxAnimatableContext deep(3);
    QxSpatial* local = deep.getLocalAnimationNode(top.get());
    ASSERT_NE(local, nullptr);
    ASSERT_EQ(b->getNumChildren(), 1u);
    EXPECT_EQ(b->getChild(0), local);
    ASSERT_EQ(local->asNode()->getNumChildren(), 3u);
    EXPECT_EQ(local->asNode()->getChild(1), second);
    EXPECT_EQ(deep.getLocalAnimationNode(top.get()), local) << "made once";

    // With two children on the way nothing is made.
    a->addChild(new QxNode());
    QxAnimatableContext blocked(3);
    EXPECT_EQ(blocked.getLocalAnimationNode(top.get()), nullptr);
    EXPECT_FALSE(blocked.isCreated());
    EXPECT_EQ(a->getNumChildren(), 2u);

    QxRefPtr<QxSpatial> leaf(new QxSpatial());
    EXPECT_EQ(QxAnimatableContext(1).getLocalAnimationNode(leaf.get()), nullptr) << "not a group";
}

TEST_F(AnimationPlayback, ChannelsWithoutTheirNodeAreSkipped)
{
    // No animatable context: the local node's channels have nowhere to go; unknown names neither.
    box->setContext(tag("animatable"), nullptr);
    auto* lost = new QxEngineAnimation;
    lost->setDuration(1.0f);
    lost->addChannel("qx_local_animation_node", "position",
                     keyframes<QxVec3KeyframeContainer, QxVec3f>({{0, QxVec3f(1, 0, 0)}}));
    lost->addChannel("nobody", "position", keyframes<QxVec3KeyframeContainer, QxVec3f>({{0, QxVec3f(1, 0, 0)}}));
    lost->addChannel("", "nothing", keyframes<QxVec3KeyframeContainer, QxVec3f>({{0, QxVec3f(1, 0, 0)}}));
    QxEngine::QxRefPtr<QxEngine::QxAnimation> handleOfLost = animation(lost);
    handle->setAnimation("lost", handleOfLost);
    handleOfLost->start(0.0f, -1, -1, -1);
    EXPECT_TRUE(animationContext(*box)->getBinding()->getBindings().at("lost").empty());
    EXPECT_EQ(box->getNumChildren(), 1u) << "no local node was made";

    // It still plays and ends.
    advance(1.5);
    frame();
    EXPECT_FALSE(handleOfLost->isPlaying());
    EXPECT_TRUE(viewer().getAnimationManager()->empty());
}

TEST_F(AnimationPlayback, AContextLetsGoOfItsAnimations)
{
    QxRefPtr<QxEngineAnimation> shared(moveTurnAndGrow());
    QxEngine::QxRefPtr<QxEngine::QxAnimation> walk = animation(shared.get());
    {
        // Never installed, then destroyed: the animation does not keep naming it.
        QxRefPtr<QxAnimationContext> loose(new QxAnimationContext());
        loose->setAnimation("walk", shared.get());
        EXPECT_EQ(shared->getTargets().size(), 1u);
    }
    EXPECT_TRUE(shared->getTargets().empty());

    // A node that goes without uninstalling its context: same.
    {
        QxRefPtr<QxNode> other(new QxNode());
        other->setContext(tag("animation"), new QxAnimationContext());
        animationContext(*other)->setAnimation("walk", shared.get());
        handle->setAnimation("walk", walk);
        EXPECT_EQ(shared->getTargets().size(), 2u);
    }
    ASSERT_EQ(shared->getTargets().size(), 1u);
    EXPECT_EQ(shared->getTargets().begin()->first, animationContext(*box));
    walk->start(0.0f, -1, -1, -1);
    advance(1.0);
    frame();
    expectTransform(box->getLocalTransform(), 0.5f, "after the other host went");

    // Replacing the name's animation detaches the old one; a null animation removes the name.
    QxEngine::QxRefPtr<QxEngine::QxAnimation> other = animation(moveTurnAndGrow());
    handle->setAnimation("walk", other);
    EXPECT_TRUE(shared->getTargets().empty());
    EXPECT_FALSE(box->getAnimationTarget("position")->isDriven());
    QxEngine::QxRefPtr<QxEngine::QxAnimation> none;
    handle->setAnimation("walk", none);
    EXPECT_TRUE(animationContext(*box)->getAnimations().empty());

    // A copy of a context holds stopped copies that share the channels.
    animationContext(*box)->setAnimation("walk", shared.get());
    QxRefPtr<QxSpatialContext> copy(animationContext(*box)->clone());
    const QxEngineAnimation* copied = static_cast<QxAnimationContext*>(copy.get())->getAnimation("walk");
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, shared.get());
    EXPECT_FALSE(copied->isPlaying());
    EXPECT_EQ(copied->getCursor(), 0.0f);
    EXPECT_EQ(copied->getChannels().front(), shared->getChannels().front());
    EXPECT_TRUE(copied->getTargets().empty());
}
