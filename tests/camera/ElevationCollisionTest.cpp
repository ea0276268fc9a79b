/*
 * Runs the elevation collision modifier over two tagged slabs and checks the pose it leaves
 * behind. Each case gives it a reference pose, where the motion began, and then a wanted pose,
 * which apply edits in place, answering whether it did. The scene has to be built and traversed by
 * the update visitor before the first probe.
 */
#include "support/GeometryBuilders.h"
#include "support/TestEngine.h"

#include "bounds/QxBoundingBox.h"
#include "camera/QxCameraRotations.h"
#include "cameramodifiers/QxCameraState.h"
#include "manipulators/QxElevationCollisionModifier.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxUpdateVisitor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A rectangle [x0, x1] x [-20, 20] at height z facing up, tagged "Tile".
QxVisual* slab(QxSpatialTagMap& tags, const std::string& name, float x0, float x1, float z)
{
    // The order of the strip decides which way the slab faces: the first three corners run
    // counterclockwise seen from above, so the normal points up.
    std::vector<QxVec3f> corners = {QxVec3f(x0, -20, z), QxVec3f(x1, -20, z), QxVec3f(x0, 20, z),
                                    QxVec3f(x1, 20, z)};
    QxVisual* visual = makeVisual(name, {makeBatch("P3f", corners, QxGeometry::eTriangleStrip)});
    visual->setLocalBound(new QxBoundingBox());
    visual->setTag(tags.getOrCreateTag("Tile"), true);
    return visual;
}

} // namespace

// Ground up to x = 5, and a step 3 high beyond it. The camera keeps 2 above what it walks on and probes 2
// ahead of its motion.
TEST(ElevationCollision, WalksOnTheGroundClimbsByTheMotionAndIgnoresFlight)
{
    TestEngine engine(datasetsXml({{"venue", {"ground"}}}));
    QxEngine::QxViewer& viewer = engine.viewer();
    QxSpatialTagMap& tags = *viewer.getTagMap();
    QxNode& root = *viewer.getSceneRoot();
    root.addChild(slab(tags, "ground", -20, 5, 0));
    root.addChild(slab(tags, "step", 5, 15, 3));
    QxUpdateVisitor update(tags, nullptr);
    // With culling off, the visitor cannot skip a slab before it has been updated.
    update.setCullingEnabled(false);
    update.beginFrame();
    root.accept(update);

    // The two orientations differ only in the first angle, so a turn that was undone can be told
    // from one that was kept.
    const QxQuatf before = QxCameraRotations::fromEulerAngles(0.3f, 0.2f, 0.0f);
    const QxQuatf turned = QxCameraRotations::fromEulerAngles(0.9f, 0.2f, 0.0f);
    struct Case
    {
        const char* what;
        QxVec3f from;
        QxVec3f to;
        bool changed;
        QxVec3f expected;
    };
    // At the step the surface is 3 high, so the camera should be at 5, but the motion is only 0.5
    // long: it rises from 2 to 2.5 and x stays at 3. On flat ground the position is kept, yet the
    // answer is still true.
    const Case cases[] = {
        {"flat ground: the height is kept", {0, 0, 2}, {1, 0, 2}, true, {1, 0, 2}},
        {"sinking: back on the surface", {0, 0, 2}, {1, 0, 1.5f}, true, {1, 0, 2}},
        {"the step ahead: climbs in place by at most the motion", {3, 0, 2}, {3.5f, 0, 2}, true, {3, 0, 2.5f}},
        {"high above the ground: flying, untouched", {0, 0, 10}, {1, 0, 10}, false, {1, 0, 10}},
        {"beside everything: no surface", {30, 0, 2}, {31, 0, 2}, false, {31, 0, 2}},
        {"not moved: no probe", {1, 0, 2}, {1, 0, 2}, false, {1, 0, 2}},
    };
    for (const Case& c : cases) {
        QxElevationCollisionModifier elevation(&viewer);
        elevation.setProbeDistance(2.0f);
        elevation.setHeightOffset(2.0f);
        QxCameraState reference;
        reference.mPosition = c.from;
        reference.mOrientation = before;
        elevation.setReferencePose(reference);
        QxCameraState state;
        state.mPosition = c.to;
        state.mOrientation = turned;
        EXPECT_EQ(elevation.apply(state), c.changed) << c.what;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(state.mPosition[i], c.expected[i], 1e-4f) << c.what << ", component " << i;
        // A collision also undoes the turn of the motion.
        EXPECT_EQ(state.mOrientation == before, c.changed) << c.what;
    }

    // A tag set without the spatials finds nothing.
    QxElevationCollisionModifier untagged(&viewer);
    untagged.setTags({tags.getOrCreateTag("other").getValue()});
    untagged.setHeightOffset(2.0f);
    QxCameraState reference;
    reference.mPosition = QxVec3f(0, 0, 2);
    untagged.setReferencePose(reference);
    QxCameraState state;
    // The same sinking motion that is lifted back to 2 above, so only the tags can explain the
    // different answer.
    state.mPosition = QxVec3f(1, 0, 1.5f);
    EXPECT_FALSE(untagged.apply(state));
}
