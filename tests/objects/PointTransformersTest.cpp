#include "objects/PointTestSupport.h"

#include "bounds/QxBoundingBox.h"
#include "camera/QxCamera2.h"
#include "objects/QxAnchorTransformer.h"
#include "objects/QxAutoTransform.h"
#include "objects/QxConstantSizeTransformer.h"
#include "objects/QxOrientationConstraintTransformer.h"
#include "objects/QxTransformerStack.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxUpdateVisitor.h"
#include "support/ExpectNear.h"
#include "transforms/QxTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

// A node under a parent, the node's transformer stack and an update pass with its camera.
struct StackScene
{
    QxSpatialTagMap tags;
    QxCamera2 camera{true};
    QxUpdateVisitor visitor{tags, &camera};
    QxRefPtr<QxNode> parent{new QxNode()};
    QxNode* node = new QxNode();
    QxRefPtr<QxTransformerStack> stack{new QxTransformerStack()};

    explicit StackScene(QxNodeTransformer* step)
    {
        parent->addChild(node);
        stack->addTransformer(step);
        node->setBoundFollowsLocalTransform(false);
    }

    // The bound pass over the node with `bound` as its content, then the update pass; true when the update
    // reported a change.
    bool frame(const QxBoundingBox* bound = nullptr)
    {
        if (bound) {
            node->setBound(bound->clone());
            stack->notifyUpdateBound(QxSpatial::eUpdateBoundCallback, node, nullptr);
        }
        visitor.beginFrame();
        stack->notifyUpdate(QxSpatial::eUpdateCallback, node, &visitor);
        camera.setChanged(false);
        return visitor.hasChanged();
    }
};

QxTransform translated(const QxVec3f& t)
{
    QxTransform transform;
    transform.setTranslation(t);
    return transform;
}

} // namespace

TEST(AnchorTransformer, PutsTheModesPointOfTheMarkersBoxOnThePosition)
{
    // The markers' box from (-2, -1) to (4, 3): centre (1, 1).
    const QxBoundingBox box(QxVec3f(1, 1, 0), QxVec3f(3, 2, 0));
    struct Case
    {
        QxEngine::QxAnchorMode mode;
        QxVec3f offset;
    };
    const Case cases[] = {{QxEngine::eTopLeft, QxVec3f(2, -3, 0)},    {QxEngine::eTop, QxVec3f(-1, -3, 0)},
                          {QxEngine::eTopRight, QxVec3f(-4, -3, 0)},  {QxEngine::eLeft, QxVec3f(2, -1, 0)},
                          {QxEngine::eCenter, QxVec3f(-1, -1, 0)},    {QxEngine::eRight, QxVec3f(-4, -1, 0)},
                          {QxEngine::eBottomLeft, QxVec3f(2, 1, 0)},  {QxEngine::eBottom, QxVec3f(-1, 1, 0)},
                          {QxEngine::eBottomRight, QxVec3f(-4, 1, 0)}};
    for (const Case& c : cases) {
        const std::string what = "mode " + std::to_string(c.mode);
        QxAnchorTransformer* anchor = new QxAnchorTransformer(c.mode);
        StackScene scene(anchor);
        EXPECT_TRUE(scene.frame(&box)) << what;

        expectNear(anchor->getOffset(), c.offset, what + " offset");
        // The bound handed up is the box moved by the offset.
        const QxBoundingBox* moved = scene.node->getBound()->asBoundingBox();
        ASSERT_NE(moved, nullptr) << what;
        expectNear(moved->getCenter(), box.getCenter() + c.offset, what + " bound");
        expectNear(moved->getExtent(), box.getExtent(), what + " bound extent");
        // The node moves by the offset, except in eCenter, which leaves it alone.
        const QxVec3f expected = c.mode == QxEngine::eCenter ? QxVec3f() : c.offset;
        expectNear(scene.node->getLocalTransform().getTranslation(), expected, what + " node");
    }

    // The symmetric box of the markers side by side: the bottom middle is (0, -1).
    const QxBoundingBox centred(QxVec3f(), QxVec3f(2, 1, 0));
    expectNear(QxAnchorTransformer::computeOffset(centred, QxEngine::eBottom), QxVec3f(0, 1, 0), "eBottom");
    expectNear(QxAnchorTransformer::computeOffset(centred, QxEngine::eTopLeft), QxVec3f(2, -1, 0), "eTopLeft");
    expectNear(QxAnchorTransformer::computeOffset(centred, QxEngine::eBottomRight), QxVec3f(-2, 1, 0),
               "eBottomRight");
}

TEST(AnchorTransformer, CentreModeLeavesTheTransformAndDropsAnEarlierOffset)
{
    QxSpatialTagMap tags;
    QxCamera2 camera(true);
    QxUpdateVisitor visitor(tags, &camera);
    QxRefPtr<QxAnchorTransformer> centre(new QxAnchorTransformer(QxEngine::eCenter));
    QxRefPtr<QxBoundingBox> box(new QxBoundingBox(QxVec3f(0, 1, 0), QxVec3f(2, 1, 0)));
    EXPECT_TRUE(centre->updateBound(box.get()));
    QxTransform transform = translated(QxVec3f(5, 6, 7));
    EXPECT_FALSE(centre->update(QxTransform(), transform, &visitor, false, false));
    expectNear(transform.getTranslation(), QxVec3f(5, 6, 7), "accumulated transform");

    // Switching a placed point to eCenter takes the bottom offset off its node.
    const QxBoundingBox markers(QxVec3f(0, 1, 0), QxVec3f(2, 1, 0));
    QxAnchorTransformer* anchor = new QxAnchorTransformer(QxEngine::eBottom);
    StackScene scene(anchor);
    scene.frame(&markers);
    expectNear(scene.node->getLocalTransform().getTranslation(), QxVec3f(0, 0, 0), "standing on its bottom");
    const QxBoundingBox moved(QxVec3f(0, 0, 0), QxVec3f(2, 1, 0));
    scene.frame(&moved);
    expectNear(scene.node->getLocalTransform().getTranslation(), QxVec3f(0, 1, 0), "lifted by the bottom");

    anchor->setAnchorMode(QxEngine::eCenter);
    EXPECT_TRUE(scene.frame());
    expectNear(scene.node->getLocalTransform().getTranslation(), QxVec3f(), "centred");
    EXPECT_FALSE(scene.frame());
}

TEST(ConstantSizeTransformer, ScalesByDepthUpToTheMaximum)
{
    // The camera at the origin looks down -z: a point at (0, 0, -d) lies at depth d.
    struct Case
    {
        const char* what;
        float maxScale;
        float distance;
        QxVec3f position;
        float scale;
    };
    const Case cases[] = {
        {"nearer than the distance", 1.0f, 100.0f, QxVec3f(0, 0, -50), 0.5f},
        {"farther than the distance", 1.0f, 100.0f, QxVec3f(3, 4, -200), 1.0f},
        {"behind the camera", 1.0f, 100.0f, QxVec3f(0, 0, 30), 0.0f},
        {"on the camera plane", 1.0f, 100.0f, QxVec3f(5, 0, 0), 0.0f},
        {"no distance: the maximum", 2.0f, 0.0f, QxVec3f(0, 0, -50), 2.0f},
        {"the maximum caps", 3.0f, 10.0f, QxVec3f(0, 0, -50), 3.0f},
    };
    for (const Case& c : cases) {
        QxSpatialTagMap tags;
        QxCamera2 camera(true);
        QxUpdateVisitor visitor(tags, &camera);
        QxConstantSizeTransformer step(c.maxScale, c.distance);
        QxTransform transform;
        step.update(translated(c.position), transform, &visitor, false, false);
        EXPECT_FLOAT_EQ(step.getScale(), c.scale) << c.what;
        expectNear(QxTransform::transformVector(transform.getMatrix(), QxVec3f(1, 0, 0)), QxVec3f(c.scale, 0, 0),
                   c.what);
    }

    // The point's own settings, maximum 1 and distance 0, do nothing at all.
    QxSpatialTagMap tags;
    QxCamera2 camera(true);
    QxUpdateVisitor visitor(tags, &camera);
    QxConstantSizeTransformer off(1.0f, 0.0f);
    QxTransform transform = translated(QxVec3f(1, 2, 3));
    EXPECT_FALSE(off.update(translated(QxVec3f(0, 0, -5)), transform, &visitor, true, true));
    expectNear(transform.getTranslation(), QxVec3f(1, 2, 3), "untouched");
    QxRefPtr<QxBoundingBox> box(new QxBoundingBox(QxVec3f(1, 0, 0), QxVec3f(1, 1, 1)));
    EXPECT_FALSE(off.updateBound(box.get()));

    // A larger maximum makes the bound as large as the point can become.
    QxConstantSizeTransformer grows(2.0f, 10.0f);
    EXPECT_TRUE(grows.updateBound(box.get()));
    expectNear(box->getCenter(), QxVec3f(2, 0, 0), "scaled centre");
    expectNear(box->getExtent(), QxVec3f(2, 2, 2), "scaled extent");
}

TEST(AutoTransform, TurnsThePointOverWhileItsYAxisPointsAgainstTheCamerasUp)
{
    struct Case
    {
        const char* what;
        QxVec3f direction;
        QxVec3f up;
        bool flipped;
    };
    const Case cases[] = {
        {"up reversed", QxVec3f(0, 0, -1), QxVec3f(0, -1, 0), true},
        {"up along y", QxVec3f(0, 0, -1), QxVec3f(0, 1, 0), false},
        {"up perpendicular", QxVec3f(0, -1, 0), QxVec3f(0, 0, 1), false},
        {"up slightly against", QxVec3f(0, 0, -1), QxVec3f(0.6f, -0.8f, 0), true},
    };
    for (const Case& c : cases) {
        QxSpatialTagMap tags;
        QxCamera2 camera(true);
        QxUpdateVisitor visitor(tags, &camera);
        orient(camera, c.direction, c.up);
        QxAutoTransform step;
        QxTransform transform;
        EXPECT_TRUE(step.update(QxTransform(), transform, &visitor, false, false)) << c.what;
        EXPECT_EQ(step.isFlipped(), c.flipped) << c.what;
        const float sign = c.flipped ? -1.0f : 1.0f;
        const QxMatrix4f& m = transform.getMatrix();
        expectNear(QxTransform::transformVector(m, QxVec3f(1, 0, 0)), QxVec3f(sign, 0, 0), c.what);
        expectNear(QxTransform::transformVector(m, QxVec3f(0, 1, 0)), QxVec3f(0, sign, 0), c.what);
    }

    // A step added while the camera is still (its change already consumed) sees the camera as it is.
    QxSpatialTagMap tags;
    QxCamera2 camera(true);
    QxUpdateVisitor visitor(tags, &camera);
    orient(camera, QxVec3f(0, 0, -1), QxVec3f(0, -1, 0));
    camera.setChanged(false);
    QxAutoTransform late;
    QxTransform transform;
    late.update(QxTransform(), transform, &visitor, false, false);
    EXPECT_TRUE(late.isFlipped());
}

TEST(OrientationConstraintTransformer, FreeAxesKeepTheIdentityWhateverTheCamera)
{
    QxSpatialTagMap tags;
    QxCamera2 camera(true);
    QxUpdateVisitor visitor(tags, &camera);
    orientByAngles(camera, 0.8f, -0.6f);
    QxOrientationConstraintTransformer step;
    step.setConstraints(QxEngine::QxOrientationConstraints{0, 0, 0});
    EXPECT_TRUE(step.isAllFree());
    QxTransform transform = translated(QxVec3f(1, 2, 3));
    step.update(QxTransform(), transform, &visitor, false, false);
    EXPECT_TRUE(step.getTransform().isIdentity());
    EXPECT_EQ(transform.getMatrix(), translated(QxVec3f(1, 2, 3)).getMatrix());
    QxRefPtr<QxBoundingBox> box(new QxBoundingBox(QxVec3f(3, 0, 0), QxVec3f(1, 1, 1)));
    EXPECT_FALSE(step.updateBound(box.get()));
}

TEST(OrientationConstraintTransformer, RollFlipTurnsAPointSeenFromBehindHalfAboutY)
{
    struct Case
    {
        const char* what;
        QxVec3f direction;
        QxVec3f up;
        bool turned;
    };
    // The point's z axis is the scene's; seen from behind, the camera looks along it.
    const Case cases[] = {
        {"seen from behind", QxVec3f(0, 0.6f, 0.8f), QxVec3f(0, 0.8f, -0.6f), true},
        {"seen from the front", QxVec3f(0, 0.6f, -0.8f), QxVec3f(0, 0.8f, 0.6f), false},
    };
    for (const Case& c : cases) {
        QxSpatialTagMap tags;
        QxCamera2 camera(true);
        QxUpdateVisitor visitor(tags, &camera);
        orient(camera, c.direction, c.up);
        QxOrientationConstraintTransformer step;
        step.setConstraints(QxEngine::QxOrientationConstraints{0, 0, 1});
        QxTransform transform;
        EXPECT_TRUE(step.update(QxTransform(), transform, &visitor, false, false)) << c.what;
        const float sign = c.turned ? -1.0f : 1.0f;
        const QxMatrix4f& m = transform.getMatrix();
        expectNear(QxTransform::transformVector(m, QxVec3f(1, 0, 0)), QxVec3f(sign, 0, 0), c.what);
        expectNear(QxTransform::transformVector(m, QxVec3f(0, 1, 0)), QxVec3f(0, 1, 0), c.what);
        expectNear(QxTransform::transformVector(m, QxVec3f(0, 0, 1)), QxVec3f(0, 0, sign), c.what);
    }
}

// Points under one camera share the rotation it gives them, but only those placed alike: one turned over by
// its parent is seen from the front where the other is seen from behind, whichever of them came first.
TEST(OrientationConstraintTransformer, PointsTurnedDifferentlyUnderOneCameraKeepTheirOwnRollFlip)
{
    QxSpatialTagMap tags;
    QxCamera2 camera(true);
    QxUpdateVisitor visitor(tags, &camera);
    orient(camera, QxVec3f(0, 0.6f, 0.8f), QxVec3f(0, 0.8f, -0.6f));
    QxTransform upright = translated(QxVec3f(1, 2, 3));
    QxTransform overturned = translated(QxVec3f(4, 5, 6));
    overturned.setRotation(QxQuatf(0, 1, 0, 0)); // half a turn about y: its z axis points down
    struct Case
    {
        const char* what;
        const QxTransform* world;
        float sign;
    };
    const Case cases[] = {{"upright", &upright, -1.0f},
                          {"overturned", &overturned, 1.0f},
                          {"upright again", &upright, -1.0f},
                          {"another upright one", &upright, -1.0f}};
    std::vector<QxMatrix4f> uprightRotations, overturnedRotations;
    for (const Case& c : cases) {
        QxOrientationConstraintTransformer rollOnly;
        rollOnly.setConstraints(QxEngine::QxOrientationConstraints{0, 0, 1});
        QxTransform transform;
        EXPECT_TRUE(rollOnly.update(*c.world, transform, &visitor, false, false)) << c.what;
        expectNear(QxTransform::transformVector(transform.getMatrix(), QxVec3f(1, 0, 0)), QxVec3f(c.sign, 0, 0),
                   c.what);
    }
    // Following heading and pitch too, the flip is the one difference between the two.
    for (const Case& c : cases) {
        QxOrientationConstraintTransformer step;
        step.setConstraints(QxEngine::QxOrientationConstraints{2, 2, 1});
        QxTransform following;
        EXPECT_TRUE(step.update(*c.world, following, &visitor, false, false)) << c.what;
        (c.world == &upright ? uprightRotations : overturnedRotations).push_back(following.getMatrix());
    }
    ASSERT_EQ(uprightRotations.size(), 3u);
    EXPECT_TRUE(uprightRotations[1] == uprightRotations[0] && uprightRotations[2] == uprightRotations[0]);
    expectNear(QxTransform::transformVector(overturnedRotations[0], QxVec3f(1, 0, 0)),
               -QxTransform::transformVector(uprightRotations[0], QxVec3f(1, 0, 0)), "flipped about y");
}

TEST(OrientationConstraintTransformer, FollowingEveryAxisTurnsThePointsFaceToTheCamera)
{
    QxSpatialTagMap tags;
    QxCamera2 camera(true);
    QxUpdateVisitor visitor(tags, &camera);
    QxOrientationConstraintTransformer step;
    for (const float heading : {0.0f, 0.5f, 2.5f}) {
        for (const float pitch : {-1.2f, -0.4f, 0.3f}) {
            const std::string what = "heading " + std::to_string(heading) + " pitch " + std::to_string(pitch);
            orientByAngles(camera, heading, pitch);
            QxTransform transform;
            EXPECT_TRUE(step.update(QxTransform(), transform, &visitor, false, false)) << what;
            // The marker's plane is the view's: its x along the camera's right, its y along the camera's
            // up, its face (z) towards the camera.
            const QxMatrix4f& m = transform.getMatrix();
            expectNear(QxTransform::transformVector(m, QxVec3f(1, 0, 0)), camera.getRight(), what + " x");
            expectNear(QxTransform::transformVector(m, QxVec3f(0, 1, 0)), camera.getUp(), what + " y");
            expectNear(QxTransform::transformVector(m, QxVec3f(0, 0, 1)), -camera.getDirection(), what + " z");
        }
    }
    // Following makes the bound hold the markers in every orientation.
    QxRefPtr<QxBoundingBox> box(new QxBoundingBox(QxVec3f(3, 0, 0), QxVec3f(1, 2, 2)));
    EXPECT_TRUE(step.updateBound(box.get()));
    expectNear(box->getCenter(), QxVec3f(), "centred on the origin");
    // The farthest corner (4, 2, 2) lies sqrt(24) from the origin.
    const float reach = std::sqrt(24.0f);
    expectNear(box->getExtent(), QxVec3f(reach, reach, reach), "reaching the farthest corner");
}

// Every step compares the camera and the point's world transform with what it last used: when neither
// changed and nothing forces it, it reports no change and leaves the accumulated transform alone, so the
// stack reuses its stored result.
TEST(PointTransformers, NothingChangedReportsNoChangeAndLeavesTheTransform)
{
    struct Case
    {
        const char* what;
        std::function<QxNodeTransformer*()> make;
    };
    const Case cases[] = {
        {"anchor", [] { return new QxAnchorTransformer(QxEngine::eBottom); }},
        {"constant size", [] { return new QxConstantSizeTransformer(1.0f, 100.0f); }},
        {"camera facing", [] { return new QxAutoTransform(); }},
        {"orientation constraints",
         [] {
             auto* step = new QxOrientationConstraintTransformer();
             step->setConstraints(QxEngine::QxOrientationConstraints{});
             return step;
         }},
    };
    for (const Case& c : cases) {
        QxSpatialTagMap tags;
        QxCamera2 camera(true);
        QxUpdateVisitor visitor(tags, &camera);
        orientByAngles(camera, 0.3f, -0.5f);
        camera.setPosition(QxVec3f(0, -10, 10));
        QxRefPtr<QxNodeTransformer> step(c.make());
        const QxTransform world = translated(QxVec3f(1, 2, 0));
        QxTransform first;
        step->update(world, first, &visitor, false, false);

        camera.setChanged(false);
        const QxTransform sentinel = translated(QxVec3f(7, 8, 9));
        QxTransform transform = sentinel;
        EXPECT_FALSE(step->update(world, transform, &visitor, false, false)) << c.what;
        EXPECT_EQ(transform.getMatrix(), sentinel.getMatrix()) << c.what;

        // Forced, the step applies its unchanged part again.
        QxTransform forced;
        step->update(world, forced, &visitor, true, false);
        EXPECT_EQ(forced.getMatrix(), first.getMatrix()) << c.what;
    }
}
