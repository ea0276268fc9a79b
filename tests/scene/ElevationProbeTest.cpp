/*
 * Drives an elevation probe over a small ground square and checks when it moves the eye to eye
 * height, holds it there or lets it go. The scene is built and visited by an update once, then a
 * single probe is applied to a series of camera states. The order of the steps matters, because
 * the snapped flag left by one step decides which distance limit applies in the next.
 */
#include "support/GeometryBuilders.h"
#include "support/TestEngine.h"

#include "bounds/QxBoundingBox.h"
#include "cameramodifiers/QxCameraState.h"
#include "manipulators/QxElevationProbe.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxUpdateVisitor.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// The first-person manipulator's probe over a 4 x 4 ground square at height 0 around the origin, tagged
// "ground": capture within 3, hold within 10, eye height 2. Each step starts from where the last one left
// the probe.
TEST(ElevationProbe, SnapsWithinTheCaptureDistanceAndLetsGoBeyondTheHoldDistance)
{
    TestEngine engine(datasetsXml({{"venue", {"main"}}}));
    QxEngine::QxViewer& viewer = engine.viewer();
    QxNode* root = viewer.getSceneRoot();
    ASSERT_TRUE(root);
    QxSpatialTagMap& tags = *viewer.getTagMap();
    QxRefPtr<QxVisual> ground = makeVisual(
        "ground", {makeBatch("P3f", {QxVec3f(-2, -2, 0), QxVec3f(2, -2, 0), QxVec3f(-2, 2, 0), QxVec3f(2, 2, 0)},
                             QxGeometry::eTriangleStrip)});
    ground->setLocalBound(new QxBoundingBox());
    ground->setTag(tags.getOrCreateTag("ground"), true);
    root->addChild(ground.get());
    QxUpdateVisitor update(tags, nullptr);
    // The visitor is given no camera, so culling is switched off.
    update.setCullingEnabled(false);
    update.beginFrame();
    root->accept(update);

    QxElevationProbe probe(&viewer, {tags.getOrCreateTag("ground").getValue()}, 3.0f, 10.0f, 2.0f);
    // Distances run from the eye down to the ground, not to the eye height: 3.5 is beyond the
    // capture distance of 3 although it is only 1.5 above eye height. The hold limit is inclusive,
    // so 10 is still held, and an eye at 1 is lifted to 2.
    const struct
    {
        const char* what;
        float x;
        float z;
        bool changed;
        float resultZ;
        bool snapped;
    } steps[] = {
        {"a free eye 3.5 above the ground stays", 0.5f, 3.5f, false, 3.5f, false},
        {"a free eye 2.5 above the ground snaps to eye height", 0.5f, 2.5f, true, 2.0f, true},
        {"a snapped eye 10 above the ground is held", 0.5f, 10.0f, true, 2.0f, true},
        {"a snapped eye 12 above the ground is let go unmoved", 0.5f, 12.0f, false, 12.0f, false},
        {"no ground under the eye: nothing changes", 40.0f, 2.5f, false, 2.5f, false},
        {"back over the ground the free eye snaps again", 0.5f, 1.0f, true, 2.0f, true},
        {"a snapped eye off the ground keeps its state", 40.0f, 2.0f, false, 2.0f, true},
    };
    for (const auto& step : steps) {
        QxCameraState state;
        // With y = 0.25 the point at x = 0.5 lies off the diagonal x = -y shared by the two ground
        // triangles; x = 40 is far outside the square.
        state.mPosition = QxVec3f(step.x, 0.25f, step.z);
        EXPECT_EQ(probe.apply(state), step.changed) << step.what;
        EXPECT_EQ(state.mPositionChanged, step.changed) << step.what;
        EXPECT_FLOAT_EQ(state.mPosition[2], step.resultZ) << step.what;
        EXPECT_FLOAT_EQ(state.mPosition[0], step.x) << step.what;
        EXPECT_EQ(probe.isSnapped(), step.snapped) << step.what;
    }

    // Probing nodes without the ground tag finds nothing.
    probe.setProbeTags({tags.getOrCreateTag("elsewhere").getValue()});
    QxCameraState state;
    // At this height over the ground the probe would move the eye to 2 if it still looked for the
    // ground tag.
    state.mPosition = QxVec3f(0.5f, 0.25f, 1.0f);
    EXPECT_FALSE(probe.apply(state));
    QxElevationProbe withoutViewer(nullptr, {}, 3.0f, 10.0f, 2.0f);
    EXPECT_FALSE(withoutViewer.apply(state));
}
