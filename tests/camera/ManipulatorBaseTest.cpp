/*
 * Tests how a manipulator changes the camera and how it keeps a bounding box. For the pose,
 * modifiers run one after another on a shared camera state, and the result reaches the camera only
 * if something changed and the position is a number. For the box, corners or a list of positions
 * go in and are read back as positions with a reference system or as plain scene vectors. When
 * fitting is asked for, the top of the box depends on the view, so the camera is placed first.
 */
#include "support/TestEngine.h"

#include "camera/ManipulatorTestSupport.h"
#include "camera/QxCamera2.h"
#include "camera/QxCameraRotations.h"
#include "camera/QxOrientationFilter.h"
#include "cameramodifiers/QxCameraState.h"
#include "foundation/QxPosition.h"
#include "foundation/QxPositionToolbox.h"
#include "manipulators/QxDragManipulator.h"
#include "scene/QxICamera.h"
#include "scene/QxIViewPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

namespace {

// A modifier that runs a function on the pose.
class FunctionModifier : public QxCameraModifier
{
public:
    // The function's return value becomes the answer of apply, so it tells whether the pose was
    // changed.
    explicit FunctionModifier(std::function<bool(QxCameraState&)> function) : mFunction(std::move(function)) {}
    bool apply(QxCameraState& state) override { return mFunction(state); }

private:
    std::function<bool(QxCameraState&)> mFunction;
};

// Runs one event's camera update with the modifiers it is given.
class PoseManipulator : public RecordingManipulator
{
public:
    explicit PoseManipulator(QxApplication::QxIApplication* application) { mApplication = application; }
    bool move(const std::vector<QxCameraModifier*>& modifiers)
    {
        if (!beginPose())
            return false;
        // Order matters, and the same modifier may appear twice. The pointers are to locals of the
        // test, which must outlive the commit.
        for (QxCameraModifier* modifier : modifiers)
            mModifiers.add(modifier);
        return commitPose();
    }
};

} // namespace

TEST(ManipulatorBase, ThePoseReachesTheCameraOnlyWhenAModifierChangedIt)
{
    TestEngine engine(datasetsXml({{"venue", {"ground"}}}));
    QxCamera2& camera = *engine.viewer().getCamera();
    PoseManipulator manipulator(&engine.application());
    ASSERT_EQ(manipulator.getCamera(), &camera);

    QxOrientationFilter quarterTurn;
    quarterTurn.setAbsolute(true);
    quarterTurn.setAngle(std::numbers::pi_v<float> / 2.0f);
    FunctionModifier untouched([](QxCameraState&) { return false; });
    FunctionModifier lift([](QxCameraState& pose) {
        pose.mPosition[2] += 50.0f;
        pose.mPositionChanged = true;
        return true;
    });
    // Reports a change and returns true, so the refusal has to come from the manipulator and not
    // from the modifier.
    FunctionModifier broken([](QxCameraState& pose) {
        pose.mPosition[0] = std::numeric_limits<float>::quiet_NaN();
        pose.mPositionChanged = true;
        return true;
    });
    struct Case
    {
        const char* what;
        std::vector<QxCameraModifier*> modifiers;
        bool expectedWritten;
        QxVec3f expectedPosition;
        float expectedHeading; // radians, order-4 angle 0
    };
    // Two lifts of 50 take the height from 30 to 130, which shows that the second lift starts from
    // the first one's result.
    const Case cases[] = {
        {"no modifier", {}, false, QxVec3f(10, 20, 30), 0.0f},
        {"modifiers that change nothing", {&untouched}, false, QxVec3f(10, 20, 30), 0.0f},
        {"every modifier runs on the pose the ones before left",
         {&lift, &untouched, &lift},
         true,
         QxVec3f(10, 20, 130),
         0.0f},
        {"an orientation: direction and up from the rotation, right their cross product",
         {&quarterTurn},
         true,
         QxVec3f(10, 20, 30),
         std::numbers::pi_v<float> / 2.0f},
        {"a position that is not a number is not written", {&broken}, false, QxVec3f(10, 20, 30), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera.setPosition(QxVec3f(10, 20, 30));
        // Looking north, 30 degrees down.
        const QxQuatf start = QxCameraRotations::fromEulerAngles(0.0f, -0.5235988f, 0.0f);
        // Column 1 of the matrix is where the rotation takes the y axis, column 2 where it takes
        // the z axis. Without rotation that gives direction (0, 1, 0), up (0, 0, 1) and right (1,
        // 0, 0).
        const QxMatrix4f rotation(start);
        const QxVec3f direction(rotation(0, 1), rotation(1, 1), rotation(2, 1));
        const QxVec3f up(rotation(0, 2), rotation(1, 2), rotation(2, 2));
        camera.setOrientation(direction, up, direction.cross(up));
        // Cleared last, after the starting pose is set, so that hasChanged below tells of the move
        // alone.
        camera.setChanged(false);

        // One manipulator serves all the cases, so modifiers added by one move must be gone at the
        // next: the turn expects height 30 although the case before it added two lifts.
        EXPECT_EQ(manipulator.move(c.modifiers), c.expectedWritten);
        EXPECT_EQ(camera.hasChanged(), c.expectedWritten);
        EXPECT_EQ(camera.getPosition(), c.expectedPosition);
        const QxVec3f angles = camera.getOrientation().toEulerAngles(4);
        EXPECT_NEAR(angles[0], c.expectedHeading, 1e-5f);
        // The turn replaces only the heading; the pitch of 30 degrees down holds in each case.
        EXPECT_NEAR(angles[1], -0.5235988f, 1e-5f);
        EXPECT_NEAR(camera.getRight().dot(camera.getDirection()), 0.0f, 1e-6f);
    }
}

TEST(ManipulatorBase, BoxesInPositionsAndFromPositions)
{
    TestEngine engine(datasetsXml({{"venue", {"ground"}}}));
    QxEngine::QxPositionToolbox& toolbox = *engine.engine().getPositionToolbox();
    const QxEngine::QxConstRefPtr<QxEngine::QxSRS> scene = toolbox.getSceneSRS();
    QxCamera2& camera = *engine.viewer().getCamera();
    camera.setPosition(QxVec3f(0, 0, 500));
    camera.setOrientation(QxVec3f(0, 0, -1), QxVec3f(0, 1, 0), QxVec3f(1, 0, 0));

    // Without a box the positions are left as they were.
    PoseManipulator plain(&engine.application());
    QxEngine::QxPosition low(1, 2, 3), high(4, 5, 6);
    EXPECT_FALSE(plain.getBoundingBox(low, high));
    EXPECT_EQ(low.mXOrLongitude, 1.0);
    EXPECT_EQ(high.mZOrAltitude, 6.0);
    // This manipulator keeps no box, so the call refuses even a valid position.
    EXPECT_FALSE(plain.setBoundingBoxFromPositions({QxEngine::QxPosition(0, 0, 0, scene)}, false));

    QxDragManipulator drag(&engine.application());
    ASSERT_TRUE(
        drag.setBoundingBox(QxEngine::QxPosition(-10, -20, 5, scene), QxEngine::QxPosition(30, 40, 600, scene)));
    ASSERT_TRUE(drag.getBoundingBox(low, high));
    EXPECT_EQ(low.mSRS.get(), scene.get());
    EXPECT_EQ(low.mYOrLatitude, -20.0);
    EXPECT_EQ(high.mZOrAltitude, 600.0);

    // An empty list gives no box: the one there stays.
    EXPECT_FALSE(drag.setBoundingBoxFromPositions({}, false));
    EXPECT_FALSE(drag.setBoundingBoxFromPositions({}, true));
    QxVec3f min, max;
    drag.getSceneBoundingBox(min, max);
    EXPECT_EQ(min, QxVec3f(-10, -20, 5));
    EXPECT_EQ(max, QxVec3f(30, 40, 600));

    // Bounds are taken per axis, so neither corner is a position of the list: the low one takes x
    // and z from the first and y from the second, the high one x and z from the second and y from
    // the third.
    const std::vector<QxEngine::QxPosition> positions = {QxEngine::QxPosition(-50, 10, 2, scene),
                                                         QxEngine::QxPosition(80, -30, 9, scene),
                                                         QxEngine::QxPosition(20, 60, 4, scene)};
    ASSERT_TRUE(drag.setBoundingBoxFromPositions(positions, false));
    drag.getSceneBoundingBox(min, max);
    EXPECT_EQ(min, QxVec3f(-50, -30, 2));
    EXPECT_EQ(max, QxVec3f(80, 60, 9));

    // Fitted to the view: the top is the height from which all are seen, and the largest distance with it.
    ASSERT_TRUE(drag.setBoundingBoxFromPositions(positions, true));
    drag.getSceneBoundingBox(min, max);
    EXPECT_EQ(min, QxVec3f(-50, -30, 2));
    EXPECT_GT(max[2], 9.0f);
    // The largest distance is the square root of the top, so a top of 400 would give 20. The
    // tolerance grows with the top.
    EXPECT_NEAR(drag.getMaxDistance() * drag.getMaxDistance(), max[2], 1e-3f * max[2]);
}

// A top fitted to the view sees the positions whichever way the camera turns by a quarter: a strip lying
// along the wide side of the view and the same strip turned along the narrow side get the same top, the one
// the narrow side demands, which is higher than the framing at the camera's own heading alone.
TEST(ManipulatorBase, AFittedTopSeesThePositionsAtTheHeadingAndAQuarterTurnFromIt)
{
    TestEngine engine(datasetsXml({{"venue", {"ground"}}}));
    const QxEngine::QxConstRefPtr<QxEngine::QxSRS> scene = engine.engine().getPositionToolbox()->getSceneSRS();
    engine.viewer().updateProjection(400, 200);
    engine.viewer().setFieldOfView(60.0);
    QxEngine::QxICamera& camera = *engine.engine().getLayoutManager();
    QxEngine::QxIViewPoint above;
    above.mPosition = QxEngine::QxPosition(0, 0, 500, scene);
    above.mPitch = -90.0;
    camera.setViewpoint(above);

    const std::vector<QxEngine::QxPosition> alongX = {QxEngine::QxPosition(-100, -5, 0, scene),
                                                      QxEngine::QxPosition(100, 5, 0, scene)};
    const std::vector<QxEngine::QxPosition> alongY = {QxEngine::QxPosition(-5, -100, 0, scene),
                                                      QxEngine::QxPosition(5, 100, 0, scene)};
    QxDragManipulator drag(&engine.application());
    // Uses EXPECT because a fatal ASSERT cannot stand in a lambda that returns a value. Each call
    // replaces the box of the one before.
    auto fittedTop = [&](const std::vector<QxEngine::QxPosition>& positions) {
        QxVec3f min, max;
        EXPECT_TRUE(drag.setBoundingBoxFromPositions(positions, true));
        EXPECT_TRUE(drag.getSceneBoundingBox(min, max));
        return max[2];
    };
    const float acrossTheWideSide = fittedTop(alongX);
    const float acrossTheNarrowSide = fittedTop(alongY);
    EXPECT_NEAR(acrossTheWideSide, acrossTheNarrowSide, 1e-3f * acrossTheNarrowSide);

    QxEngine::QxIViewPoint ownHeading;
    ASSERT_TRUE(camera.computeBaseViewpoint(alongX, 0, 0, 0, 0, -90.0, 0.0, ownHeading));
    // The view is twice as wide as it is high, so a strip along the narrow side needs about twice
    // the height; 1.5 leaves a margin below that.
    EXPECT_GT(acrossTheWideSide, 1.5 * ownHeading.mPosition.mZOrAltitude);
}
