#include "SceneTestHelpers.h"

#include "animation/QxFloatAnimationTarget.h"
#include "camera/QxCamera2.h"
#include "objects/QxConstantSizeTransformer.h"
#include "scene/QxCullMode.h"
#include "scene/QxIntContext.h"
#include "scene/QxSpatialCallback.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxTransformUpdateVisitor.h"
#include "scene/QxUpdateVisitor.h"
#include "transforms/QxTransform.h"

namespace {

class CountingCallback : public QxSpatialCallback
{
public:
    void notifyUpdateBound(QxSpatial::CallbackType, QxSpatial*, QxNodeVisitor*) override {}
    void notifyUpdate(QxSpatial::CallbackType, QxSpatial*, QxUpdateVisitor* visitor) override
    {
        ++mRuns;
        EXPECT_NE(visitor, nullptr);
    }
    int mRuns = 0;
};

QxVisual* boxVisual(const std::string& name, const QxVec3f& translation)
{
    QxVisual* visual = new QxVisual();
    visual->setName(name);
    visual->setLocalBound(new QxBoundingBox(QxVec3f(0.0f, 0.0f, 0.0f), QxVec3f(1.0f, 1.0f, 1.0f)));
    visual->editLocalTransform().setTranslation(translation);
    visual->setWorldTransformDirty(true, true);
    return visual;
}

void translate(QxSpatial& node, const QxVec3f& translation)
{
    node.editLocalTransform().setTranslation(translation);
    node.setWorldTransformDirty(true, true);
}

// root -> group -> (a, b, far), root -> hidden (cull 0) -> h. The camera at (0, 0, 50) looks down -z
// with a 90 degree square frustum from 1 to 100: at z = 0 it sees |x| and |y| below 50.
struct Scene
{
    QxSpatialTagMap tags;
    QxCamera2 camera{true};
    QxRefPtr<QxNode> root{new QxNode()};
    QxNode* group = new QxNode();
    QxNode* hidden = new QxNode();
    QxVisual* a = boxVisual("a", QxVec3f(2.0f, 0.0f, 0.0f));
    QxVisual* b = boxVisual("b", QxVec3f(-2.0f, 0.0f, 0.0f));
    QxVisual* far = boxVisual("far", QxVec3f(1000.0f, 0.0f, 0.0f));
    QxVisual* h = boxVisual("h", QxVec3f(0.0f, 0.0f, 0.0f));
    QxRefPtr<CountingCallback> onA{new CountingCallback()};
    QxRefPtr<CountingCallback> onFar{new CountingCallback()};
    QxRefPtr<CountingCallback> onH{new CountingCallback()};
    QxTransformUpdateVisitor transformPass{tags, false};
    QxUpdateVisitor updatePass{tags, &camera};

    Scene()
    {
        camera.setPerspective(90.0f, 1.0f, 1.0f, 100.0f);
        camera.setPosition(QxVec3f(0.0f, 0.0f, 50.0f));
        root->addChild(group);
        root->addChild(hidden);
        group->addChild(a);
        group->addChild(b);
        group->addChild(far);
        hidden->addChild(h);
        hidden->setContext(tags.getOrCreateTag("cull"), new QxIntContext(0));
        a->addUpdateCallback(onA.get());
        far->addUpdateCallback(onFar.get());
        h->addUpdateCallback(onH.get());
    }

    void frame()
    {
        root->accept(transformPass);
        updatePass.beginFrame();
        root->accept(updatePass);
    }
};

} // namespace

TEST(ScenePasses, MovingAGroupMovesItsSubtreeAndRefreshesTheAncestorsBounds)
{
    Scene scene;
    scene.frame();
    expectBox(scene.a->getWorldBound(), QxVec3f(1, -1, -1), QxVec3f(3, 1, 1), "a, first frame");

    translate(*scene.group, QxVec3f(10.0f, 0.0f, 0.0f));
    scene.frame();

    struct Case
    {
        const char* what;
        const QxBound* bound;
        QxVec3f min;
        QxVec3f max;
    };
    const Case cases[] = {
        {"a world", scene.a->getWorldBound(), {11, -1, -1}, {13, 1, 1}},
        {"b world", scene.b->getWorldBound(), {7, -1, -1}, {9, 1, 1}},
        {"far world", scene.far->getWorldBound(), {1009, -1, -1}, {1011, 1, 1}},
        {"a update", scene.a->getUpdateBound(), {11, -1, -1}, {13, 1, 1}},
        {"a bound (parent's frame)", scene.a->getBound(), {1, -1, -1}, {3, 1, 1}},
        {"group local", scene.group->getLocalBound(), {-3, -1, -1}, {1001, 1, 1}},
        {"group world", scene.group->getWorldBound(), {7, -1, -1}, {1011, 1, 1}},
        {"group bound (parent's frame)", scene.group->getBound(), {7, -1, -1}, {1011, 1, 1}},
        {"group update", scene.group->getUpdateBound(), {7, -1, -1}, {1011, 1, 1}},
        {"root world", scene.root->getWorldBound(), {7, -1, -1}, {1011, 1, 1}},
        {"root bound", scene.root->getBound(), {7, -1, -1}, {1011, 1, 1}},
    };
    for (const Case& c : cases)
        expectBox(c.bound, c.min, c.max, c.what);

    EXPECT_FALSE(scene.group->isWorldTransformDirty());
    EXPECT_FALSE(scene.group->isTransformChanged());
    EXPECT_FALSE(scene.a->isWorldTransformDirty());
}

TEST(ScenePasses, ChildrenTheUpdatePassLeavesStaleAreBroughtUpToDateBeforeTheyAreRead)
{
    // Moves its node once per start, from the update pass, as the camera-facing transformers do.
    struct Mover : CountingCallback
    {
        void notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor* visitor) override
        {
            CountingCallback::notifyUpdate(type, spatial, visitor);
            if (mX == 0.0f)
                return;
            translate(*spatial, QxVec3f(mX, 0.0f, 0.0f));
            mX = 0.0f;
        }
        float mX = 0.0f;
    };
    Scene scene;
    const QxSpatialTag cull = scene.tags.getOrCreateTag("cull");
    // Under the group: out of view (sub, a group at x = 1000), inactive (asleep) and hidden (veiled), each
    // over a leaf at its origin that the update pass does not reach when the group moves.
    QxNode* sub = new QxNode();
    QxNode* asleep = new QxNode();
    QxNode* veiled = new QxNode();
    QxVisual* deep = boxVisual("deep", QxVec3f(0.0f, 0.0f, 0.0f));
    QxVisual* z = boxVisual("z", QxVec3f(0.0f, 0.0f, 0.0f));
    QxVisual* v = boxVisual("v", QxVec3f(0.0f, 0.0f, 0.0f));
    translate(*sub, QxVec3f(1000.0f, 0.0f, 0.0f));
    translate(*asleep, QxVec3f(0.0f, 3.0f, 0.0f));
    translate(*veiled, QxVec3f(0.0f, -3.0f, 0.0f));
    sub->addChild(deep);
    asleep->addChild(z);
    veiled->addChild(v);
    scene.group->addChild(sub);
    scene.group->addChild(asleep);
    scene.group->addChild(veiled);
    asleep->setContext(cull, new QxIntContext(eCullInactive));
    veiled->setContext(cull, new QxIntContext(eCullHidden));
    QxRefPtr<Mover> mover(new Mover());
    scene.group->addUpdateCallback(mover.get());
    scene.frame();

    mover->mX = 10.0f;
    scene.frame();
    ASSERT_EQ(mover->mRuns, 2);
    expectBox(scene.a->getWorldBound(), {11, -1, -1}, {13, 1, 1}, "a, visited after the move");
    // What the update pass left stale, the next transform pass must reach; the hidden subtree waits to be
    // shown, as the transform pass skips it.
    EXPECT_TRUE(sub->isDescendantTransformDirty());
    EXPECT_TRUE(scene.group->isDescendantTransformDirty());

    scene.frame();
    struct Case
    {
        const char* what;
        QxSpatial* node;
        QxVec3f translation;
    };
    const Case cases[] = {
        {"below a group out of view", deep, {1010, 0, 0}},
        {"inactive group", asleep, {10, 3, 0}},
        {"below an inactive group", z, {10, 3, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.node->isWorldTransformDirty()) << c.what;
        EXPECT_EQ(c.node->getWorldTransform().getTranslation(), c.translation) << c.what;
    }

    // Brought into view and shown, they are up to date before the cull reads them.
    veiled->setContext(cull, new QxIntContext(eCullUpdateOnly));
    scene.camera.setPosition(QxVec3f(1010.0f, 0.0f, 50.0f));
    scene.frame();
    expectBox(deep->getWorldBound(), {1009, -1, -1}, {1011, 1, 1}, "deep, in view");
    EXPECT_EQ(v->getWorldTransform().getTranslation(), QxVec3f(10.0f, -3.0f, 0.0f));

    // Moved again, with every child in view and shown.
    sub->detachFromParent();
    asleep->detachFromParent();
    scene.camera.setPosition(QxVec3f(0.0f, 0.0f, 50.0f));
    scene.frame();
    mover->mX = 20.0f;
    scene.frame();
    EXPECT_EQ(v->getWorldTransform().getTranslation(), QxVec3f(20.0f, -3.0f, 0.0f));
    expectBox(scene.a->getWorldBound(), {21, -1, -1}, {23, 1, 1}, "a, after the second move");
}

TEST(ScenePasses, UpdateCallbacksRunOnlyInTheFrustumAndOutsideHiddenSubtrees)
{
    Scene scene;
    scene.frame();
    EXPECT_EQ(scene.onA->mRuns, 1);
    EXPECT_EQ(scene.onFar->mRuns, 0);
    EXPECT_EQ(scene.onH->mRuns, 0);

    // Brought into view, the far node runs its callback again.
    translate(*scene.far, QxVec3f(0.0f, 20.0f, 0.0f));
    scene.frame();
    EXPECT_EQ(scene.onA->mRuns, 2);
    EXPECT_EQ(scene.onFar->mRuns, 1);

    // Without culling every node runs its callbacks, but hidden subtrees stay skipped.
    translate(*scene.far, QxVec3f(1000.0f, 0.0f, 0.0f));
    scene.updatePass.setCullingEnabled(false);
    scene.frame();
    EXPECT_EQ(scene.onFar->mRuns, 2);
    EXPECT_EQ(scene.onH->mRuns, 0);
}

TEST(ScenePasses, HiddenSubtreesAreSkippedUnlessIncluded)
{
    Scene scene;
    translate(*scene.hidden, QxVec3f(0.0f, 5.0f, 0.0f));
    scene.frame();
    EXPECT_TRUE(scene.h->isWorldTransformDirty());
    EXPECT_TRUE(scene.hidden->isBoundDirty());

    QxTransformUpdateVisitor includingHidden(scene.tags, true);
    scene.root->accept(includingHidden);
    EXPECT_FALSE(scene.h->isWorldTransformDirty());
    const QxVec3f& t = scene.h->getWorldTransform().getTranslation();
    EXPECT_EQ(t, QxVec3f(0.0f, 5.0f, 0.0f));
    expectBox(scene.hidden->getBound(), {-1, 4, -1}, {1, 6, 1}, "hidden bound");
    expectBox(scene.root->getBound(), {-3, -1, -1}, {1001, 6, 1}, "root bound with the hidden subtree");
}

TEST(ScenePasses, ACallbackReportingAChangeIsSeenByTheViewer)
{
    struct Reporting : CountingCallback
    {
        void notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor* visitor) override
        {
            CountingCallback::notifyUpdate(type, spatial, visitor);
            visitor->setChanged();
        }
    };
    Scene scene;
    scene.frame();
    EXPECT_FALSE(scene.updatePass.hasChanged());
    QxRefPtr<Reporting> reporting(new Reporting());
    scene.b->addUpdateCallback(reporting.get());
    scene.frame();
    EXPECT_TRUE(scene.updatePass.hasChanged());
    EXPECT_EQ(scene.updatePass.getCullMode(*scene.hidden), 0);
    EXPECT_EQ(scene.updatePass.getCullMode(*scene.group), 2);
}

namespace {

// Has work for the given number of runs after each start, and none after.
struct Working : CountingCallback
{
    explicit Working(int runs) : mLeft(runs) {}
    void notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor* visitor) override
    {
        CountingCallback::notifyUpdate(type, spatial, visitor);
        if (mLeft > 0)
            --mLeft;
    }
    bool hasPendingWork() const override { return mLeft > 0; }
    int mLeft;
};

// A scene whose callbacks all rest once run: a working one on a, a resting one on b.
struct IdleScene : Scene
{
    QxRefPtr<Working> working{new Working(2)};
    QxRefPtr<Working> resting{new Working(0)};

    IdleScene()
    {
        a->removeUpdateCallback(onA.get());
        far->removeUpdateCallback(onFar.get());
        // A hidden subtree is never visited and keeps the work it started with.
        hidden->detachFromParent();
        a->addUpdateCallback(working.get());
        b->addUpdateCallback(resting.get());
        // Out of view, far never runs and keeps the work it started with: it rests from here on.
        far->markUpdateWork();
        frame();
        updatePass.setIdle(true);
    }
};

} // namespace

TEST(ScenePasses, AnIdlePassRunsOnlyTheNodesWithWorkUntilTheirWorkEnds)
{
    IdleScene scene;
    EXPECT_EQ(scene.working->mRuns, 1);
    EXPECT_EQ(scene.resting->mRuns, 1);
    EXPECT_TRUE(scene.a->hasUpdateWork());
    EXPECT_FALSE(scene.b->hasUpdateWork());

    scene.frame();
    EXPECT_EQ(scene.working->mRuns, 2);
    EXPECT_EQ(scene.resting->mRuns, 1);
    // Its work done, a leaves; far, out of view, stays with the work it has not done.
    EXPECT_FALSE(scene.a->hasUpdateWork());
    EXPECT_TRUE(scene.far->hasUpdateWork());
    EXPECT_TRUE(scene.group->hasDescendantUpdateWork());

    scene.far->detachFromParent();
    scene.frame();
    EXPECT_EQ(scene.working->mRuns, 2);
    EXPECT_FALSE(scene.group->hasDescendantUpdateWork());
    EXPECT_FALSE(scene.root->hasDescendantUpdateWork());

    // A full pass (the camera moved) runs every callback in view again.
    scene.updatePass.setIdle(false);
    scene.frame();
    EXPECT_EQ(scene.working->mRuns, 3);
    EXPECT_EQ(scene.resting->mRuns, 2);
}

TEST(ScenePasses, ANodeComesBackToTheIdlePassWhenItGetsWork)
{
    struct Case
    {
        const char* what;
        void (*give)(IdleScene&);
        int working;
        int resting;
    };
    const Case cases[] = {
        {"work started",
         [](IdleScene& s) {
             s.working->mLeft = 1;
             s.a->markUpdateWork();
         },
         3, 1},
        {"callback added", [](IdleScene& s) { s.b->addUpdateCallback(new Working(0)); }, 2, 2},
        {"node moved", [](IdleScene& s) { translate(*s.b, QxVec3f(-3.0f, 0.0f, 0.0f)); }, 2, 2},
        // Every node below a moved group runs, as it would in a full pass.
        {"parent moved", [](IdleScene& s) { translate(*s.group, QxVec3f(0.0f, 1.0f, 0.0f)); }, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IdleScene scene;
        scene.frame();
        scene.frame();
        ASSERT_EQ(scene.working->mRuns, 2);
        c.give(scene);
        scene.frame();
        EXPECT_EQ(scene.working->mRuns, c.working);
        EXPECT_EQ(scene.resting->mRuns, c.resting);
        // Done again, the next idle pass runs nothing.
        scene.frame();
        EXPECT_EQ(scene.working->mRuns, c.working);
        EXPECT_EQ(scene.resting->mRuns, c.resting);
    }
}

TEST(ScenePasses, RemovingANodeWithWorkTakesItsWorkAlong)
{
    IdleScene scene;
    scene.far->detachFromParent();
    QxRefPtr<Working> longWork(new Working(100));
    QxRefPtr<QxVisual> extra(boxVisual("extra", QxVec3f(0.0f, 3.0f, 0.0f)));
    extra->addUpdateCallback(longWork.get());
    scene.group->addChild(extra.get());
    EXPECT_TRUE(scene.root->hasDescendantUpdateWork());
    scene.frame();
    EXPECT_EQ(longWork->mRuns, 1);

    // Dropped with its work: no pass reaches it again, and its ancestors rest.
    scene.group->removeChild(extra.get());
    extra = nullptr;
    scene.frame();
    scene.frame();
    EXPECT_EQ(longWork->mRuns, 1);
    EXPECT_FALSE(scene.root->hasDescendantUpdateWork());

    // Attached elsewhere with its work, a subtree brings it to its new ancestors at once.
    QxRefPtr<QxNode> moved(new QxNode());
    QxRefPtr<QxVisual> leaf(boxVisual("leaf", QxVec3f(0.0f, -3.0f, 0.0f)));
    leaf->addUpdateCallback(longWork.get());
    moved->addChild(leaf.get());
    scene.group->addChild(moved.get());
    EXPECT_TRUE(scene.root->hasDescendantUpdateWork());
    scene.frame();
    EXPECT_EQ(longWork->mRuns, 2);
}

TEST(ScenePasses, AnimatedValuesAndStepSettingsWakeThePass)
{
    const unsigned long before = QxSpatialCallback::getUpdateWakeCount();
    QxRefPtr<QxFloatAnimationTarget> target(new QxFloatAnimationTarget());
    target->setValue(QxAnimationValue::fromFloat(2.0f));
    const unsigned long afterValue = QxSpatialCallback::getUpdateWakeCount();
    EXPECT_GT(afterValue, before);
    QxRefPtr<QxConstantSizeTransformer> constantSize(new QxConstantSizeTransformer(1.0f, 0.0f));
    constantSize->setDistance(50.0f);
    EXPECT_GT(QxSpatialCallback::getUpdateWakeCount(), afterValue);
}
