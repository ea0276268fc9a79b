/*
 * Runs a stack of transform steps over small hand-built scenes and compares the node's transforms,
 * dirty flags and call logs with values worked out by hand. StackScene calls the stack directly on
 * one node, while ShiftStep is a step whose offset and answers a test can change separately
 * between updates; this shows that the stack goes by what a step reports, not by what it would
 * compute. One test instead runs the transform pass and then the update pass over a whole tree,
 * since the order of those passes matters there. The closing tests check an oscillating step and a
 * bound-measuring visitor on their own.
 */
#include "support/GeometryBuilders.h"

#include "animation/QxOscillationTransformer.h"
#include "bounds/QxBoundingBox.h"
#include "camera/QxCamera2.h"
#include "objects/QxTransformerStack.h"
#include "renderer/traversal/QxFlattenVisitor.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialCallback.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxTransformUpdateVisitor.h"
#include "scene/QxUpdateVisitor.h"
#include "transforms/QxNodeTransformer.h"
#include "transforms/QxTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// A step that shifts the transform by mOffset (applied first) and reports mReports; it logs its calls.
class ShiftStep : public QxNodeTransformer
{
public:
    // The log is borrowed and must outlive the step's calls; with null nothing is logged.
    ShiftStep(const std::string& name, const QxVec3f& offset, std::vector<std::string>* log = nullptr)
        : mName(name), mOffset(offset), mLog(log)
    {}

    // Leaves the bound itself alone: only the answer matters to the tests, which use it to see
    // whether the stack goes on asking.
    bool updateBound(QxBound*) override
    {
        if (mLog)
            mLog->push_back("bound " + mName);
        return mBoundChanges;
    }
    // Answers mReports whatever was computed, so a test can move the offset while claiming that
    // nothing changed. The visitor is not used and may be null.
    bool update(const QxTransform& world, QxTransform& transform, QxUpdateVisitor*, bool force, bool) override
    {
        if (mLog)
            mLog->push_back("update " + mName + (force ? " forced" : ""));
        // Kept so that a test can check which world transform the stack hands to a step that has
        // others before it.
        mLastWorld = world.getTranslation();
        QxTransform shift;
        shift.setTranslation(mOffset);
        // The shift is the right-hand factor, so it acts before what the transform already holds.
        // With pure translations the order makes no difference to the sum.
        transform = transform * shift;
        return mReports;
    }

    std::string mName;
    QxVec3f mOffset;
    // True by default: a step counts as changed at every update until a test turns this off.
    bool mReports = true;
    bool mBoundChanges = false;
    // World translation passed to the latest update.
    QxVec3f mLastWorld;
    std::vector<std::string>* mLog;
};

// Compares axis by axis within 1e-5, enough for the rounding of the small sums used here. Not
// meant for infinite values, whose difference is not a number.
void expectVec(const QxVec3f& actual, const QxVec3f& expected, const std::string& what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " axis " << i;
}

// parent (translated by (0, 0, 10)) -> node (placed at (1, 0, 0)), the stack installed on node.
struct StackScene
{
    // The order of these members matters: the visitor is built from the tags and the camera, so
    // both must be declared before it.
    QxSpatialTagMap tags;
    QxCamera2 camera{true};
    QxUpdateVisitor visitor{tags, &camera};
    QxRefPtr<QxNode> parent{new QxNode()};
    // A plain pointer: the constructor hands the node to the parent's child list, and it is used
    // only while the parent lives.
    QxNode* node = new QxNode();
    QxRefPtr<QxTransformerStack> stack{new QxTransformerStack()};

    StackScene()
    {
        parent->editLocalTransform().setTranslation(QxVec3f(0, 0, 10));
        // The parent has no parent of its own, so its world transform is its local one. It is set
        // by hand because no transform pass runs in this scene.
        parent->editWorldTransform() = parent->getLocalTransform();
        parent->setWorldTransformDirty(false, false);
        parent->addChild(node);
        node->editLocalTransform().setTranslation(QxVec3f(1, 0, 0));
    }

    // Runs the stack once as an update callback would, without walking the tree, and returns
    // whether a change reached the visitor.
    bool update()
    {
        // Starts a new frame so that hasChanged() tells of this update alone, not of an earlier
        // one.
        visitor.beginFrame();
        stack->notifyUpdate(QxSpatial::eUpdateCallback, node, &visitor);
        return visitor.hasChanged();
    }
};

} // namespace

TEST(TransformerStack, StepsBeforeTheFirstChangeComeFromTheirCache)
{
    StackScene scene;
    QxRefPtr<ShiftStep> a(new ShiftStep("a", QxVec3f(0, 1, 0)));
    QxRefPtr<ShiftStep> b(new ShiftStep("b", QxVec3f(0, 0, 2)));
    scene.stack->addTransformer(a.get());
    scene.stack->addTransformer(b.get());

    // Parent z 10 plus b's 2 gives world z 12; x 1 comes from the placement and y 1 from a.
    EXPECT_TRUE(scene.update());
    // The node's own placement first, then the steps: local = b x a x placement.
    expectVec(scene.node->getLocalTransform().getTranslation(), QxVec3f(1, 1, 2), "first local");
    expectVec(scene.node->getWorldTransform().getTranslation(), QxVec3f(1, 1, 12), "first world");
    // The world given to b holds the parent and a but not the node's placement: (0, 0, 10) + (0,
    // 1, 0), with x still 0.
    expectVec(b->mLastWorld, QxVec3f(0, 1, 10), "b sees the world after a");
    EXPECT_FALSE(scene.node->isWorldTransformDirty());

    // a would now give another result but does not report it: its cached result is used.
    a->mOffset = QxVec3f(0, 5, 0);
    a->mReports = false;
    // b still reports a change, so it is run on a's cached result: y stays 1 instead of becoming
    // 5, and z goes from 2 to 3.
    b->mOffset = QxVec3f(0, 0, 3);
    EXPECT_TRUE(scene.update());
    expectVec(scene.node->getLocalTransform().getTranslation(), QxVec3f(1, 1, 3), "second local");
    expectVec(scene.node->getWorldTransform().getTranslation(), QxVec3f(1, 1, 13), "second world");
}

TEST(TransformerStack, AnUpdateWithoutChangeLeavesTheNodeAlone)
{
    StackScene scene;
    QxRefPtr<ShiftStep> a(new ShiftStep("a", QxVec3f(0, 1, 0)));
    scene.stack->addTransformer(a.get());
    ASSERT_TRUE(scene.update());

    // The only step now reports no change, so its new offset of 9 must not show up anywhere.
    a->mReports = false;
    a->mOffset = QxVec3f(0, 9, 0);
    // Cleared by hand so that a flag found set after the update can only come from that update.
    scene.node->setLocalBoundDirty(false, false);
    // A marker no calculation here would give: (1, 1, 10) in its place would mean that the stack
    // had written the world transform again.
    scene.node->editWorldTransform().setTranslation(QxVec3f(7, 7, 7));
    EXPECT_FALSE(scene.update()) << "no change is reported to the visitor";
    expectVec(scene.node->getLocalTransform().getTranslation(), QxVec3f(1, 1, 0), "local");
    expectVec(scene.node->getWorldTransform().getTranslation(), QxVec3f(7, 7, 7), "world, untouched");
    EXPECT_FALSE(scene.node->isLocalBoundDirty());
}

TEST(TransformerStack, AnEmptyStackWritesTheNodesPlacementBackOnce)
{
    StackScene scene;
    // With no step to report anything, the first update still counts as a change and sets the
    // world transform to parent times placement; the second has nothing to do.
    EXPECT_TRUE(scene.update());
    expectVec(scene.node->getLocalTransform().getTranslation(), QxVec3f(1, 0, 0), "local");
    expectVec(scene.node->getWorldTransform().getTranslation(), QxVec3f(1, 0, 10), "world");
    EXPECT_FALSE(scene.update());
}

TEST(TransformerStack, EditingTheListForcesEveryStepOnce)
{
    // One edit of a stack holding a and b, with the step names expected afterwards and the calls
    // expected in the next update.
    struct Case
    {
        const char* what;
        // Lambdas without captures convert to this plain function pointer; the extra step x is
        // passed in for that reason.
        void (*edit)(QxTransformerStack&, QxNodeTransformer* extra);
        std::vector<std::string> names;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"insert at 0",
         [](QxTransformerStack& s, QxNodeTransformer* x) { s.insertTransformer(0, x); },
         {"x", "a", "b"},
         {"update x forced", "update a forced", "update b forced"}},
        {"insert at the count appends",
         [](QxTransformerStack& s, QxNodeTransformer* x) { s.insertTransformer(2, x); },
         {"a", "b", "x"},
         {"update a forced", "update b forced", "update x forced"}},
        {"insert past the count does nothing",
         [](QxTransformerStack& s, QxNodeTransformer* x) { s.insertTransformer(3, x); },
         {"a", "b"},
         {"update a", "update b"}},
        {"insert null does nothing",
         [](QxTransformerStack& s, QxNodeTransformer*) { s.insertTransformer(0, nullptr); },
         {"a", "b"},
         {"update a", "update b"}},
        {"remove the first",
         [](QxTransformerStack& s, QxNodeTransformer*) { s.removeTransformer(0); },
         {"b"},
         {"update b forced"}},
        {"remove at the count does nothing",
         [](QxTransformerStack& s, QxNodeTransformer*) { s.removeTransformer(2); },
         {"a", "b"},
         {"update a", "update b"}},
    };
    for (const Case& c : cases) {
        StackScene scene;
        std::vector<std::string> log;
        QxRefPtr<ShiftStep> a(new ShiftStep("a", QxVec3f(0, 1, 0), &log));
        QxRefPtr<ShiftStep> b(new ShiftStep("b", QxVec3f(0, 0, 1), &log));
        QxRefPtr<ShiftStep> x(new ShiftStep("x", QxVec3f(1, 0, 0), &log));
        // No step reports a change, so a forced call in the log cannot be put down to a step's
        // answer.
        for (ShiftStep* step : {a.get(), b.get(), x.get()})
            step->mReports = false;
        scene.stack->addTransformer(a.get());
        scene.stack->addTransformer(b.get());
        // Uses up the forcing that comes with the first run, so that "forced" in the checked log
        // stems from the edit alone.
        scene.update();
        c.edit(*scene.stack, x.get());
        // Drops the calls of the first update; only those after the edit are compared.
        log.clear();
        scene.update();
        // Edits that do nothing must also leave the steps unforced, though every step is still
        // asked once.
        EXPECT_EQ(log, c.log) << c.what;

        // Has to stop the test on a mismatch: the next two lines read the first and last step,
        // which an unexpectedly empty list would give as null.
        ASSERT_EQ(scene.stack->getNbTransformers(), c.names.size()) << c.what;
        EXPECT_EQ(static_cast<ShiftStep*>(scene.stack->getFirstTransformer())->mName, c.names.front()) << c.what;
        EXPECT_EQ(static_cast<ShiftStep*>(scene.stack->getLastTransformer())->mName, c.names.back()) << c.what;
    }
    QxTransformerStack empty;
    EXPECT_EQ(empty.getFirstTransformer(), nullptr);
    EXPECT_EQ(empty.getLastTransformer(), nullptr);
}

TEST(TransformerStack, BoundStepsAreAskedFromTheLastUntilOneChangesTheBound)
{
    StackScene scene;
    std::vector<std::string> log;
    QxRefPtr<ShiftStep> a(new ShiftStep("a", QxVec3f(), &log));
    QxRefPtr<ShiftStep> b(new ShiftStep("b", QxVec3f(), &log));
    QxRefPtr<ShiftStep> c(new ShiftStep("c", QxVec3f(), &log));
    scene.stack->addTransformer(a.get());
    scene.stack->addTransformer(b.get());
    scene.stack->addTransformer(c.get());
    // The middle step answers yes, so a, which comes before it, must not be asked.
    b->mBoundChanges = true;
    // Starts from a clear flag, so that finding it set shows the stack passed the step's answer on
    // to the node.
    scene.node->setUpdateBoundDirty(false);

    // The update pass's type is not the bound pass's: nothing happens.
    scene.stack->notifyUpdateBound(QxSpatial::eUpdateCallback, scene.node, nullptr);
    EXPECT_TRUE(log.empty());
    scene.stack->notifyUpdateBound(QxSpatial::eUpdateBoundCallback, scene.node, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"bound c", "bound b"}));
    EXPECT_TRUE(scene.node->isUpdateBoundDirty());

    log.clear();
    // With no step changing the bound, all three are asked and the node's flag stays clear.
    b->mBoundChanges = false;
    scene.node->setUpdateBoundDirty(false);
    scene.stack->notifyUpdateBound(QxSpatial::eUpdateBoundCallback, scene.node, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"bound c", "bound b", "bound a"}));
    EXPECT_FALSE(scene.node->isUpdateBoundDirty());
}

// A step that moves a group moves its content as a whole: the world bound and the parent's bounds are
// rebuilt at the new place, while the content in the group's own frame is left as it is.
TEST(TransformerStack, AMovedGroupRebuildsItsWorldBoundAndItsParentsNotItsOwnFrame)
{
    StackScene scene;
    QxRefPtr<QxSpatial> content(new QxSpatial());
    content->setLocalBound(new QxBoundingBox(QxVec3f(0, 0, 0), QxVec3f(1, 1, 1)));
    scene.node->addChild(content.get());
    QxRefPtr<ShiftStep> shift(new ShiftStep("shift", QxVec3f(0, 1, 0)));
    scene.stack->addTransformer(shift.get());

    // The second round starts from a node already moved by the first, so a shift from 1 to 4 must
    // give 4, not 5.
    for (const QxVec3f& offset : {QxVec3f(0, 1, 0), QxVec3f(0, 4, 0)}) {
        SCOPED_TRACE(offset[1]);
        shift->mOffset = offset;
        // Brings the bounds up to date first; the flags checked after the update are then the work
        // of the stack alone.
        scene.node->updateWorldBound();
        scene.parent->updateWorldBound();
        ASSERT_FALSE(scene.node->isLocalBoundDirty());
        ASSERT_FALSE(scene.parent->isLocalBoundDirty());

        ASSERT_TRUE(scene.update());
        EXPECT_TRUE(scene.node->isWorldBoundDirty());
        EXPECT_FALSE(scene.node->isLocalBoundDirty());
        EXPECT_TRUE(scene.parent->isLocalBoundDirty());
        EXPECT_TRUE(scene.parent->isWorldBoundDirty());

        scene.node->updateWorldBound();
        const QxBoundingBox* world = scene.node->getWorldBound()->asBoundingBox();
        ASSERT_NE(world, nullptr);
        // The content's box is centred on the node's origin, so its world centre is the node's
        // world place: x 1 from the placement, y from the step, z 10 from the parent.
        expectVec(world->getCenter(), QxVec3f(1, offset[1], 10), "world bound centre");
        expectVec(world->getExtent(), QxVec3f(1, 1, 1), "world bound extent");
        scene.parent->updateLocalBound();
        const QxBoundingBox* parentLocal = scene.parent->getLocalBound()->asBoundingBox();
        ASSERT_NE(parentLocal, nullptr);
        // The same box in the parent's own frame: the parent's z of 10 takes no part, so z is 0.
        expectVec(parentLocal->getCenter(), QxVec3f(1, offset[1], 0), "parent's local bound centre");
    }
}

namespace {

// Moves its node by one unit along y at every update: a parent that moves while the update pass runs.
class Mover : public QxSpatialCallback
{
public:
    void notifyUpdateBound(QxSpatial::CallbackType, QxSpatial*, QxNodeVisitor*) override {}
    void notifyUpdate(QxSpatial::CallbackType, QxSpatial* spatial, QxUpdateVisitor*) override
    {
        // Off at first, so that the early frames run with a parent at rest.
        if (!mOn)
            return;
        spatial->editLocalTransform().setTranslation(spatial->getLocalTransform().getTranslation() +
                                                     QxVec3f(0, 1, 0));
        // Without the flag the new local transform would not be carried into the world transforms
        // of the node and what hangs below it.
        spatial->setWorldTransformDirty(true, true);
    }
    bool mOn = false;
};

} // namespace

// A placed model with per-frame steps keeps its placement through the viewer's passes: the transform pass
// clears the world-transform flag before the update pass runs the stack, and a parent moved by its own
// callback must not make the stack take its own result for the placement.
TEST(TransformerStack, APlacedModelKeepsItsPlacementUnderPerFrameSteps)
{
    QxSpatialTagMap tags;
    QxCamera2 camera(true);
    QxTransformUpdateVisitor transformPass(tags, false);
    QxUpdateVisitor updatePass(tags, &camera);
    // The camera is never aimed at the model, so culling must not decide whether the callbacks
    // run.
    updatePass.setCullingEnabled(false);
    QxRefPtr<QxNode> root(new QxNode());
    QxRefPtr<Mover> mover(new Mover());
    root->addUpdateCallback(mover.get());
    QxNode* model = new QxNode();
    root->addChild(model);
    QxVisual* visual = triangleAt("mesh", 0.0f);
    model->addChild(visual);
    model->editLocalTransform().setTranslation(QxVec3f(10, 0, 0));
    model->setWorldTransformDirty(true, true);
    // A bobbing of at most 0.5 around a lift of 1.
    const float amplitude = 0.5f;
    QxRefPtr<QxTransformerStack> stack(new QxTransformerStack());
    stack->addTransformer(new QxOscillationTransformer(QxVec3f(0, 0, amplitude), 2.0f));
    stack->addTransformer(new ShiftStep("lift", QxVec3f(0, 0, 1)));
    model->addUpdateCallback(stack.get());
    model->addUpdateBoundCallback(stack.get());

    // One viewer frame. The transform pass must come first, as it clears the flag that the stack
    // would otherwise find set. The lift step reports a change every time, so a change is expected
    // whatever the oscillation does.
    auto frame = [&] {
        root->accept(transformPass);
        updatePass.beginFrame();
        root->accept(updatePass);
        EXPECT_TRUE(updatePass.hasChanged());
    };
    // Checks the model's local transform and the mesh's place relative to the root, which also
    // shows that the stack's result reached the model's child. The bobbing depends on time, so z
    // is only held to a range: for placement z 0, from 0.5 to 1.5.
    auto expectPlacedAt = [&](const QxVec3f& placement, const std::string& what) {
        const QxVec3f local = model->getLocalTransform().getTranslation();
        const QxVec3f world =
            visual->getWorldTransform().getTranslation() - root->getWorldTransform().getTranslation();
        for (const QxVec3f& t : {local, world}) {
            EXPECT_NEAR(t[0], placement[0], 1e-5f) << what;
            EXPECT_NEAR(t[1], placement[1], 1e-5f) << what;
            EXPECT_LE(std::fabs(t[2] - placement[2] - 1.0f), amplitude + 1e-5f) << what;
        }
    };

    frame();
    expectPlacedAt(QxVec3f(10, 0, 0), "first frame");
    frame();
    expectPlacedAt(QxVec3f(10, 0, 0), "second frame");

    mover->mOn = true;
    // If the stack took its own result for the placement, the lift would add up by 1 a frame:
    // about 5 after these five frames, far outside the range.
    for (int i = 0; i < 3; ++i)
        frame();
    expectPlacedAt(QxVec3f(10, 0, 0), "while the parent moves");
    // Three frames of one unit each. The third move is already in the world transform, so the
    // update pass carries it through in the same frame.
    EXPECT_NEAR(root->getWorldTransform().getTranslation()[1], 3.0f, 1e-5f);
    mover->mOn = false;

    // A new placement set from outside is taken up.
    model->editLocalTransform() = QxTransform();
    model->editLocalTransform().setTranslation(QxVec3f(-4, 3, 0));
    model->setWorldTransformDirty(true, true);
    frame();
    expectPlacedAt(QxVec3f(-4, 3, 0), "placed again");
}

TEST(OscillationTransformer, BobsWithinItsAmplitudeAndWidensTheBoundByIt)
{
    QxRefPtr<QxOscillationTransformer> step(new QxOscillationTransformer(QxVec3f(0, 0, 2), 4.0f));
    // The argument is a phase in whole cycles, not a time: 0.25 gives the full amplitude although
    // the period is 4.
    expectVec(step->getOffset(0.0f), QxVec3f(0, 0, 0), "phase 0");
    expectVec(step->getOffset(0.25f), QxVec3f(0, 0, 2), "a quarter");
    expectVec(step->getOffset(0.75f), QxVec3f(0, 0, -2), "three quarters");

    QxRefPtr<QxBoundingBox> box(new QxBoundingBox(QxVec3f(1, 1, 1), QxVec3f(1, 1, 1)));
    // The box spans 0 to 2 on each axis. The amplitude of 2 widens z alone, both ways, to -2 and
    // 4.
    EXPECT_TRUE(step->updateBound(box.get()));
    expectVec(box->getMin(), QxVec3f(0, 0, -2), "min");
    expectVec(box->getMax(), QxVec3f(2, 2, 4), "max");
    // An empty box has nothing to widen, so the step reports no change.
    QxRefPtr<QxBoundingBox> empty(new QxBoundingBox());
    EXPECT_FALSE(step->updateBound(empty.get()));

    // A still oscillation (period 0) keeps the node at rest and reports no change after its first result.
    QxRefPtr<QxOscillationTransformer> still(new QxOscillationTransformer(QxVec3f(0, 0, 2), 0.0f));
    QxTransform transform, world;
    transform.setTranslation(QxVec3f(3, 0, 0));
    // The first result counts as a change even though the offset is zero. No visitor is given, so
    // a still oscillation has to work without one.
    EXPECT_TRUE(still->update(world, transform, nullptr, false, false));
    expectVec(transform.getTranslation(), QxVec3f(3, 0, 0), "at rest");
    EXPECT_FALSE(still->update(world, transform, nullptr, false, false));
}

TEST(FlattenVisitor, MeasuresPositionsThroughTheLinearPartOfTheMatrix)
{
    QxMatrix4f matrix = QxMatrix4f::scale(2, 3, 1);
    // Element 12 is the x translation; if it took part, x would run from 98 to 102 instead of -2
    // to 2.
    matrix[12] = 100.0f; // the translation takes no part
    QxFlattenVisitor flatten(matrix);
    QxRefPtr<QxNode> root(new QxNode());
    QxRefPtr<QxRenderBatch> batch(
        makeBatch("P3fN3f", {QxVec3f(-1, 0, 0), QxVec3f(1, 2, 0), QxVec3f(0, -1, 5)}, QxGeometry::eTriangles));
    root->addChild(makeVisual("v", {batch.get()}));
    root->accept(flatten);
    ASSERT_NE(flatten.getBound(), nullptr);
    // Scaled by (2, 3, 1) the points become (-2, 0, 0), (2, 6, 0) and (0, -3, 5); the bound takes
    // the least and greatest of each axis.
    expectVec(flatten.getBound()->getMin(), QxVec3f(-2, -3, 0), "min");
    expectVec(flatten.getBound()->getMax(), QxVec3f(2, 6, 5), "max");
    float first[3];
    // The position comes first in the vertex format, so the first three floats are the first
    // point. Had the visitor scaled the buffer in place, x would read -2.
    std::memcpy(first, batch->getGeometry()->getVertexBuffer()->getData()->getData(), sizeof(first));
    expectVec(QxVec3f(first[0], first[1], first[2]), QxVec3f(-1, 0, 0), "the shared geometry is left as it was");

    // A batch without vertices leaves the starting values.
    QxFlattenVisitor empty(matrix);
    QxRefPtr<QxNode> other(new QxNode());
    other->addChild(makeVisual("e", {new QxRenderBatch()}));
    other->accept(empty);
    // A minimum of plus infinity and a maximum of minus infinity give way to any first point; a
    // minimum above the maximum therefore means that no vertex was met.
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(empty.getMin(), QxVec3f(inf, inf, inf));
    EXPECT_EQ(empty.getMax(), QxVec3f(-inf, -inf, -inf));
}
