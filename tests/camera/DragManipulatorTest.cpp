/*
 * Drives a drag manipulator with direct calls and synthetic touch, key and update events, then
 * checks the camera pose, the velocities and the configured settings that result. The manipulator
 * orbits a target on the plane z = 0, and its camera height is the square of its distance times
 * the sine of the downward pitch, so a distance of 20 looking straight down means 400 units up.
 * Time comes from a manual clock that the tests advance before sending an event, which makes
 * velocities and decay predictable. Fixture tests share one engine, camera and manipulator,
 * whereas the configuration tests build an engine of their own from XML.
 */
#include "support/TestEngine.h"

#include "application/loading/QxLayerDescription.h"
#include "camera/ManipulatorTestSupport.h"
#include "camera/QxCamera2.h"
#include "layerdata/QxRealArchive.h"
#include "layers/QxSimpleLayer.h"
#include "manipulators/QxDragManipulator.h"
#include "manipulators/QxManipulatorSet.h"
#include "tiles/QxQuadtreeLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Radians per degree: multiplying by it converts to radians, dividing by it converts a result of
// atan2 back to degrees.
constexpr float mscDegrees = 0.017453292f;

// The camera axes of an orbit at heading h and pitch p (degrees).
void orient(QxCamera2& camera, float h, float p)
{
    const float sh = std::sin(h * mscDegrees), ch = std::cos(h * mscDegrees);
    const float sp = std::sin(p * mscDegrees), cp = std::cos(p * mscDegrees);
    // The arguments are direction, up and side, and they must stay perpendicular unit vectors.
    // Heading 0 and pitch -90 give (0, 0, -1), (0, 1, 0) and (1, 0, 0), the same axes the fixture
    // sets by hand.
    camera.setOrientation(QxVec3f(-sh * cp, ch * cp, sp), QxVec3f(sh * sp, -ch * sp, cp), QxVec3f(ch, sh, 0));
}

bool isFinite(const QxVec3f& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// A drag manipulator in slot 2 of the engine context's set, current, over a camera 400 above the origin
// looking straight down (distance 20, pitch -90, heading 0), inside a wide box.
class DragManipulatorTest : public ::testing::Test
{
protected:
    // mFeed is built from the set inside mEngine. Members are initialised in the order of their
    // declaration, so mEngine has to stay declared above mFeed.
    DragManipulatorTest() : mEngine(datasetsXml({{"venue", {"ground"}}})), mFeed(set())
    {
        // The fixture keeps a plain pointer for its own calls and never deletes the manipulator;
        // the set is given it on the next line.
        mDrag = new QxDragManipulator(&mEngine.application());
        set().setManipulator(2, mDrag);
        // The pose has to be in place before the manipulator becomes current, because activation
        // derives distance, pitch and target from the camera: height 400 straight down becomes
        // distance 20.
        camera().setPosition(QxVec3f(0, 0, 400));
        camera().setOrientation(QxVec3f(0, 0, -1), QxVec3f(0, 1, 0), QxVec3f(1, 0, 0));
        set().setCurrentManipulator(2);
        // x and y bound the target, while z bounds the height of the camera, here 10 to 10000. The
        // target itself stays at z = 0, outside that z range.
        mDrag->setSceneBoundingBox(QxVec3f(-1e5f, -1e5f, 10.0f), QxVec3f(1e5f, 1e5f, 1e4f));
    }

    QxManipulatorSet& set() { return mEngine.context().getManipulatorSet(); }
    QxCamera2& camera() { return *mEngine.viewer().getCamera(); }
    // Target offset of a one-finger move by `step` of the view's width, at heading 0.
    float panPerStep(float step)
    {
        // The squared distance makes the pan grow with the height. With a sensitivity of 2 and a
        // distance of 20, a step of 0.01 gives 0.01 x 2 x 400 = 8 units times the right edge
        // ratio.
        return step * camera().getEdgeRatios()[QxCamera2::eRightRatio] * mDrag->getPanSensitivity() *
               mDrag->getDistance() * mDrag->getDistance();
    }
    // Advances the clock first, so that the update sees exactly this much elapsed time. An update
    // is expected to be answered with true even when nothing moves, and to stay unconsumed.
    void update(double milliseconds)
    {
        mClock.advanceMilliseconds(milliseconds);
        EXPECT_TRUE(mFeed.send(QxInputEvent::eUpdate));
        EXPECT_FALSE(mFeed.mLastEvent->isConsumed());
    }

    ManualClock mClock;
    TestEngine mEngine;
    TouchFeed mFeed;
    QxDragManipulator* mDrag = nullptr;
};

} // namespace

// The distance is the square root of the height when looking straight down, so 400 gives 20 and
// 100 gives 10. The target is where the line of sight meets z = 0, then held inside the box.
TEST_F(DragManipulatorTest, ActivationOrbitsThePointOfTheGroundInSight)
{
    EXPECT_FLOAT_EQ(mDrag->getDistance(), 20.0f);
    EXPECT_NEAR(mDrag->getPitch(), -90.0f, 1e-3f);
    EXPECT_EQ(mDrag->getTarget(), QxVec3f(0, 0, 0));

    struct Case
    {
        const char* what;
        QxVec3f boxMin, boxMax;
        QxVec3f expectedTarget, expectedCamera;
    };
    // In the last case the maximum has the final word over a contradictory minimum: x = 30 lies
    // below the minimum 50 but ends at the maximum 10, and y = 40 ends at 20. Wherever the target
    // is moved, the camera is moved along and keeps its height of 100.
    const Case cases[] = {
        {"inside the box", QxVec3f(-1000, -1000, 0), QxVec3f(1000, 1000, 1000), QxVec3f(30, 40, 0),
         QxVec3f(30, 40, 100)},
        {"a box not yet set holds the target at the origin", QxVec3f(), QxVec3f(), QxVec3f(), QxVec3f(0, 0, 100)},
        {"a box with min above max pins the target to max", QxVec3f(50, 50, 0), QxVec3f(10, 20, 1000),
         QxVec3f(10, 20, 0), QxVec3f(10, 20, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh manipulator for each case keeps the box of the previous case from leaking in. It
        // is activated directly and never enters the set.
        QxDragManipulator other(&mEngine.application());
        other.setSceneBoundingBox(c.boxMin, c.boxMax);
        camera().setPosition(QxVec3f(30, 40, 100));
        orient(camera(), 0, -90);
        other.activate();
        EXPECT_FLOAT_EQ(other.getDistance(), 10.0f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(other.getTarget()[i], c.expectedTarget[i], 1e-4f);
            EXPECT_NEAR(camera().getPosition()[i], c.expectedCamera[i], 1e-3f);
        }
    }
}

// Such a line of sight never meets the ground ahead, so there is no point to orbit and activation
// must not reposition the camera.
TEST_F(DragManipulatorTest, ALevelOrUpwardLineOfSightLeavesTheCameraAsItWas)
{
    for (float pitch : {0.0f, 20.0f}) {
        SCOPED_TRACE(pitch);
        camera().setPosition(QxVec3f(5, 6, 50));
        orient(camera(), 30, pitch);
        // Read back from the camera instead of computed again, so that the exact comparison below
        // is not upset by rounding.
        const QxVec3f direction = camera().getDirection();
        mDrag->activate();
        EXPECT_EQ(camera().getPosition(), QxVec3f(5, 6, 50));
        EXPECT_EQ(camera().getDirection(), direction);
        // At pitch 0 the sine is zero, so a distance derived by dividing by it would be infinite.
        EXPECT_TRUE(std::isfinite(mDrag->getDistance()));
    }
}

// Each case drags at a constant pace, so the expected speed is one step divided by one interval,
// whichever part of the window the samples cover. A velocity needs samples that are recent and far
// enough apart in time; otherwise it must be exactly zero.
TEST_F(DragManipulatorTest, ReleaseVelocityComesFromTheLastFifthOfASecond)
{
    struct Case
    {
        const char* what;
        int moves;
        float step;          // of the view's width, leftwards
        double interval;     // milliseconds between moves
        double rest;         // milliseconds between the last move and the release
        bool expectedMotion; // else no velocity is left
    };
    // The long drag lasts 12 x 30 = 360 ms, more than the window of 200 ms. The rested finger
    // waits 250 ms, by which time its moves are all too old to count.
    const Case cases[] = {
        {"a slow drag", 5, 0.01f, 20.0, 0.0, true},
        {"a flick, cut to 5000 per second", 3, 0.2f, 5.0, 0.0, true},
        {"a long drag: only the last 0.2 s count", 12, 0.02f, 30.0, 0.0, true},
        {"a finger that rested longer than the window", 3, 0.05f, 20.0, 250.0, false},
        {"samples less than a millisecond apart", 1, 0.05f, 0.5, 0.0, false},
        {"a move at the same microsecond as the press", 1, 0.05f, 0.0, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float x = 0.9f;
        EXPECT_TRUE(mFeed.send(QxInputEvent::eTouchPointPress, {QxVec2f(x, 0.5f)}));
        // Taken after the press because the target is wherever the previous case and its glide
        // left it.
        const QxVec3f start = mDrag->getTarget();
        for (int i = 0; i < c.moves; ++i) {
            // The clock moves before the event is sent, so the first move is one interval later
            // than the press; an interval of 0 gives both the same time.
            mClock.advanceMilliseconds(c.interval);
            x -= c.step;
            mFeed.send(QxInputEvent::eTouchPointMove, {QxVec2f(x, 0.5f)});
        }
        // Dragging left moves the target towards positive x. The full offset is expected even in
        // the cases that leave no velocity, since following the finger does not depend on timing.
        EXPECT_NEAR(mDrag->getTarget()[0] - start[0], c.moves * panPerStep(c.step), 1e-2f) << "the ground follows";
        mClock.advanceMilliseconds(c.rest);
        mFeed.send(QxInputEvent::eTouchPointRelease, {QxVec2f(x, 0.5f)});

        const QxVec3f velocity = mDrag->getPanVelocity();
        // The condition also keeps the last case, whose interval is zero, from dividing by it.
        const float expectedSpeed =
            c.expectedMotion ? std::min(5000.0f, panPerStep(c.step) / float(c.interval / 1000.0)) : 0.0f;
        // The tolerance is relative, so where no motion is expected it becomes zero and the
        // velocity has to be exactly zero.
        EXPECT_NEAR(velocity[0], expectedSpeed, expectedSpeed * 1e-3f);
        EXPECT_EQ(velocity[1], 0.0f);
        EXPECT_EQ(velocity[2], 0.0f);
        // Settle before the next case.
        for (int i = 0; i < 400 && mDrag->getPanVelocity().length() > 0.0f; ++i)
            update(16.0);
    }
}

// Steps of 0.2 of the width every 5 ms exceed the speed limit, so the glide begins at a known 5000
// units per second whatever the shape of the window.
TEST_F(DragManipulatorTest, AFlickGlidesAndComesToRest)
{
    mFeed.send(QxInputEvent::eTouchPointPress, {QxVec2f(0.9f, 0.5f)});
    for (float x : {0.7f, 0.5f, 0.3f}) {
        mClock.advanceMilliseconds(5.0);
        mFeed.send(QxInputEvent::eTouchPointMove, {QxVec2f(x, 0.5f)});
    }
    mFeed.send(QxInputEvent::eTouchPointRelease, {QxVec2f(0.3f, 0.5f)});
    // Fatal on failure, because the distance expected of the first update is calculated from this
    // speed.
    ASSERT_FLOAT_EQ(mDrag->getPanVelocity()[0], 5000.0f);

    float x = mDrag->getTarget()[0];
    update(16.0);
    // The first update moves at the full release speed, 5000 x 0.016 = 80 units, so damping shows
    // only in the speed left for the next one.
    EXPECT_NEAR(mDrag->getTarget()[0] - x, 5000.0f * 0.016f, 0.05f);
    float speed = mDrag->getPanVelocity().length();
    int steps = 1;
    // The cap on steps ends the loop even if the speed never decays; the check after the loop then
    // reports it.
    while (speed > 0.001f && steps < 1000) {
        x = mDrag->getTarget()[0];
        update(16.0);
        ++steps;
        // Late steps move by less than the coordinate's resolution.
        EXPECT_GE(mDrag->getTarget()[0], x);
        EXPECT_LT(mDrag->getPanVelocity().length(), speed);
        speed = mDrag->getPanVelocity().length();
        // The camera follows the target, straight above it.
        EXPECT_NEAR(camera().getPosition()[0], mDrag->getTarget()[0], 1e-2f);
    }
    EXPECT_LT(steps, 1000);
    const QxVec3f rest = camera().getPosition();
    // Clears the flag raised by the glide, so that only the following update could raise it again.
    camera().setChanged(false);
    update(16.0);
    EXPECT_EQ(camera().getPosition(), rest);
    EXPECT_FALSE(camera().hasChanged()) << "no velocity left: updates no longer place the camera";
}

// The height is the squared distance times the sine of the downward pitch, and a setter refuses a
// value that would take it out of 25 to 800. A distance of 29 would give 841, and 28.28 gives
// 799.8. At pitch -30 that halves to 399.9, at -1 it would be about 14, and a distance of 4 at
// pitch -30 would give 8.
TEST_F(DragManipulatorTest, PitchAndDistanceStayInsideTheHeightRange)
{
    mDrag->setSceneBoundingBox(QxVec3f(-1e5f, -1e5f, 25.0f), QxVec3f(1e5f, 1e5f, 800.0f));
    struct Step
    {
        const char* what;
        bool pitch; // else distance
        float value;
        bool expectedAccepted;
        float expectedHeight;
    };
    const Step steps[] = {
        {"a distance that would lift the camera above the top", false, 29.0f, false, 400.0f},
        {"up to the top", false, 28.28f, true, 28.28f * 28.28f},
        {"tilting toward the horizon lowers the camera", true, -30.0f, true, 0.5f * 28.28f * 28.28f},
        {"too close to the horizon", true, -1.0f, false, 0.5f * 28.28f * 28.28f},
        {"not a number", true, std::numeric_limits<float>::quiet_NaN(), false, 0.5f * 28.28f * 28.28f},
        {"a distance below the bottom", false, 4.0f, false, 0.5f * 28.28f * 28.28f},
    };
    // The steps build on one another: each starts from the pitch and distance that the last
    // accepted one left.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const bool accepted = step.pitch ? mDrag->setPitch(step.value) : mDrag->setDistance(step.value);
        EXPECT_EQ(accepted, step.expectedAccepted);
        // Places the camera after refused values too, which shows that a refusal left the stored
        // pitch and distance as they were.
        mDrag->updateCamera();
        EXPECT_NEAR(camera().getPosition()[2], step.expectedHeight, 0.05f);
    }
}

TEST_F(DragManipulatorTest, ATwoFingerStepLeavingTheHeightRangeOnlyTurns)
{
    // 400 above the ground, 450 at most: a pinch that moves the camera away is refused, its turn is not.
    mDrag->setSceneBoundingBox(QxVec3f(-1e5f, -1e5f, 25.0f), QxVec3f(1e5f, 1e5f, 450.0f));
    mDrag->setOption(true);
    const float heading = mDrag->getHeading(), distance = mDrag->getDistance();
    // The fingers go from 0.8 of the width apart to 0.1, which would move the camera far beyond
    // 450. Their line also turns, from level to one with equal window offsets in x and y.
    const QxVec2f before[2] = {QxVec2f(0.1f, 0.5f), QxVec2f(0.9f, 0.5f)};
    const QxVec2f after[2] = {QxVec2f(0.45f, 0.45f), QxVec2f(0.55f, 0.55f)};
    mDrag->onMultiTouchBegin();
    mDrag->onMultiTouchMove(after, before, nullptr);
    EXPECT_EQ(mDrag->getDistance(), distance);
    EXPECT_NEAR(camera().getPosition()[2], 400.0f, 1e-2f);
    const float sx = camera().getEdgeRatios()[QxCamera2::eRightRatio];
    const float sy = camera().getEdgeRatios()[QxCamera2::eTopRatio];
    // The new line spans 0.1 of the window both ways, so the common factor cancels and the angle
    // is atan2(sy, sx). The edge ratios matter because equal window fractions are not equal
    // lengths unless the view is square.
    EXPECT_NEAR(mDrag->getHeading(), heading + std::atan2(sy, sx) / mscDegrees, 1e-2f);
}

// A small turn across the jump must not be read as the raw difference of the two angles, which
// would be nearly a full turn.
TEST_F(DragManipulatorTest, TurningThroughTheLineAngleJumpIsASmallStep)
{
    mDrag->setOption(true);
    const float heading = mDrag->getHeading(), distance = mDrag->getDistance();
    // The line between the fingers passes the negative x axis, where its angle jumps from -180 to 180.
    const QxVec2f before[2] = {QxVec2f(0.4f, 0.5f), QxVec2f(0.6f, 0.501f)};
    const QxVec2f after[2] = {QxVec2f(0.4f, 0.5f), QxVec2f(0.6f, 0.499f)};
    mDrag->onMultiTouchBegin();
    mDrag->onMultiTouchMove(after, before, nullptr);
    const float sx = camera().getEdgeRatios()[QxCamera2::eRightRatio];
    const float sy = camera().getEdgeRatios()[QxCamera2::eTopRatio];
    // Half of the turn: the line goes from this angle on one side of level to the same angle on
    // the other. In a square view that would be about 0.29 degrees, so 0.57 in all.
    const float half = std::atan2(0.001f * sy, 0.2f * sx) / mscDegrees;
    // Single precision near a half turn: a few thousandths of a degree.
    EXPECT_NEAR(mDrag->getHeading(), heading - 2.0f * half, 1e-2f);
    // The two lines mirror each other and have the same length, so nothing is pinched.
    EXPECT_FLOAT_EQ(mDrag->getDistance(), distance);

    // Fingers that come together have no line: the heading keeps still and the camera stays finite.
    const float turned = mDrag->getHeading();
    const QxVec2f together[2] = {QxVec2f(0.5f, 0.5f), QxVec2f(0.5f, 0.5f)};
    mDrag->onMultiTouchMove(together, after, nullptr);
    EXPECT_EQ(mDrag->getHeading(), turned);
    EXPECT_TRUE(isFinite(camera().getPosition()));
    EXPECT_TRUE(isFinite(camera().getDirection()));
}

// Checks that the release speed of a turn is limited, and that the heading stays above -360
// degrees by starting over while the camera keeps turning smoothly.
TEST_F(DragManipulatorTest, AFastTurnIsCutTo1000DegreesPerSecondAndWrapsWhileItDecays)
{
    camera().setPosition(QxVec3f(0, 0, 300));
    // Starting at -300 leaves only 60 degrees before the wrap, so the decaying turn is sure to
    // reach it within the updates below.
    orient(camera(), -300.0f, -60.0f);
    mDrag->activate();
    ASSERT_NEAR(mDrag->getHeading(), -300.0f, 1e-2f);
    mDrag->setOption(true);

    // A turn of some fourteen degrees clockwise in 2 ms.
    mFeed.send(QxInputEvent::eTouchPointPress, {QxVec2f(0.4f, 0.5f)});
    mFeed.send(QxInputEvent::eTouchPointPress, {QxVec2f(0.6f, 0.5f)});
    mClock.advanceMilliseconds(2.0);
    // Both fingers travel in one event, so the line between them is never measured with one finger
    // old and the other new.
    mFeed.send(QxInputEvent::eTouchPointMove, {QxVec2f(0.41f, 0.53f), QxVec2f(0.59f, 0.47f)});
    const float sx = camera().getEdgeRatios()[QxCamera2::eRightRatio];
    const float sy = camera().getEdgeRatios()[QxCamera2::eTopRatio];
    const float turn = std::atan2(0.06f * sy, 0.18f * sx) / mscDegrees;
    EXPECT_NEAR(mDrag->getHeading(), -300.0f - turn, 1e-2f);
    mFeed.send(QxInputEvent::eTouchPointRelease, {QxVec2f(0.41f, 0.53f), QxVec2f(0.59f, 0.47f)});
    // Fourteen degrees in 2 ms would be about 7000 degrees per second, so the limit applies; the
    // sign keeps the direction of the turn.
    ASSERT_FLOAT_EQ(mDrag->getHeadingVelocity(), -1000.0f);

    float heading = mDrag->getHeading();
    bool wrapped = false;
    for (int i = 0; i < 50; ++i) {
        update(16.0);
        EXPECT_GT(mDrag->getHeading(), -360.0f);
        EXPECT_LT(std::fabs(mDrag->getHeadingVelocity()), 1000.0f);
        // The turn only ever lowers the heading, so a higher value than before can only come from
        // the wrap.
        wrapped = wrapped || mDrag->getHeading() > heading;
        heading = mDrag->getHeading();
        // The camera shows the heading (its first Euler angle is the heading negated, modulo a turn).
        const float shown = -camera().getOrientation().toEulerAngles(4)[0] / mscDegrees;
        // The remainder takes out whole turns: headings of -359.99 and 0 differ by 0.01 here, not
        // by almost 360.
        EXPECT_NEAR(std::remainder(shown - heading, 360.0f), 0.0f, 1e-2f);
    }
    EXPECT_TRUE(wrapped) << "the turn went on past -360 degrees";
}

// A window of 0 by 0 has no usable aspect ratio, so finger steps must count as nothing instead of
// being scaled by it. One finger, two fingers, a cancel and an update are all played, and the pose
// must come out exactly as it went in.
TEST_F(DragManipulatorTest, AnEmptyWindowGivesTheFingersNothingToMove)
{
    mEngine.viewer().updateProjection(0, 0);
    mDrag->setOption(true);
    const QxVec3f position = camera().getPosition();
    const QxVec3f direction = camera().getDirection();
    mFeed.send(QxInputEvent::eTouchPointPress, {QxVec2f(0.2f, 0.5f)});
    mClock.advanceMilliseconds(10.0);
    mFeed.send(QxInputEvent::eTouchPointMove, {QxVec2f(0.4f, 0.6f)});
    mFeed.send(QxInputEvent::eTouchPointPress, {QxVec2f(0.8f, 0.5f)});
    mClock.advanceMilliseconds(10.0);
    mFeed.send(QxInputEvent::eTouchPointMove, {QxVec2f(0.3f, 0.7f), QxVec2f(0.9f, 0.2f)});
    mFeed.send(QxInputEvent::eTouchCancel);
    update(16.0);
    EXPECT_EQ(camera().getPosition(), position);
    EXPECT_EQ(camera().getDirection(), direction);
    EXPECT_EQ(mDrag->getPanVelocity(), QxVec3f());
}

// The answer and the consumed flag are checked separately because they do not go together: a
// double click is consumed although the answer is false, and a key release is answered with true
// but not consumed.
TEST_F(DragManipulatorTest, TapsAreLeftToOthersKeyReleasesTaken)
{
    struct Case
    {
        QxInputEvent::Type type;
        bool expectedAnswer;
        bool expectedConsumed;
    };
    const Case cases[] = {
        {QxInputEvent::eSynthClick, false, false},
        {QxInputEvent::eSynthDoubleClick, false, true},
        {QxInputEvent::eKeyRelease, true, false},
        {QxInputEvent::eFrame, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QxInputEvent::getTypeName(c.type));
        EXPECT_EQ(mFeed.send(c.type, {QxVec2f(0.5f, 0.5f)}), c.expectedAnswer);
        EXPECT_EQ(mFeed.mLastEvent->isConsumed(), c.expectedConsumed);
    }
}

// The distances in the XML are squares of what the manipulator stores: 25 and 400 are read back as
// 5 and 20, and the altitudes 16 and 900 of the old element as 4 and 30.
TEST(DragManipulatorConfiguration, AttributesAndTheirDefaults)
{
    struct Settings
    {
        // The tables below fill these fields by position, so changing their order would silently
        // shift values between settings.
        float minDistance, maxDistance, minPitch, maxPitch;
        bool yawing, pitching;
        float panDamping, panSensitivity, yawDamping, pitchDamping, pitchSensitivity, zoomDamping, zoomSensitivity;
    };
    const Settings construction{3.1622777f, 28.284271f, -90, 90, false, false, 16, 2, 6, 6, 1, 6, 1};
    // These differ from the construction values: an element that is present but empty switches
    // both two-finger flags on and replaces dampings and pan sensitivity, while a missing element
    // changes nothing.
    const Settings defaults{3.1622777f, 28.284271f, -90, 90, true, true, 4, 1, 8, 8, 1, 8, 1};
    struct Case
    {
        const char* what;
        const char* root;    // elements under the configuration's root
        const char* dataset; // elements under the dataset's node
        Settings expected;
        std::vector<std::string> expectedLog;
    };
    // Where both places hold an element, the root's 100 would give 10 and the dataset's 49 gives
    // 7, which tells the winner apart. The empty log there also shows that the old element was not
    // converted.
    const Case cases[] = {
        {"no element: the construction values stay", "", "", construction, {}},
        {"an empty element: every attribute's default", "<qxDragManipulator/>", "", defaults, {}},
        {"every attribute given",
         "<qxDragManipulator minDistance='25' maxDistance='400' minPitch='-80' maxPitch='10' "
         "doubleFingerYawing='off' doubleFingerPitching='1' panDamping='3' panSensitivity='1.5' yawDamping='7' "
         "pitchDamping='5' pitchSensitivity='2' zoomDamping='9' zoomSensitivity='0.5'/>",
         "",
         {5, 20, -80, 10, false, true, 3, 1.5f, 7, 5, 2, 9, 0.5f},
         {}},
        {"pitch limits beyond a quarter turn are clamped, with a warning",
         "<qxDragManipulator minPitch='-120' maxPitch='100'/>",
         "",
         {3.1622777f, 28.284271f, -90, 90, true, true, 4, 1, 8, 8, 1, 8, 1},
         {"[WARN] The value -120 is out of range for Qx2DManipulator's minPitch attribute",
          "[WARN] clamping minPitch to -90.0",
          "[WARN] The value 100 is out of range for Qx2DManipulator's maxPitch attribute",
          "[WARN] clamping maxPitch to 90.0"}},
        {"the 2D manipulator's element is converted",
         "<qx2DManipulator minAltitude='16' maxAltitude='900' minPitch='-70'/>",
         "",
         {4, 30, -70, 90, false, false, 16, 2, 6, 6, 1, 6, 1},
         {"[WARN] No config was found for qxDragManipulator. Converting from qx2DManipulator config."}},
        {"the dataset's element wins over the root's, and over the old element",
         "<qxDragManipulator minDistance='100'/>",
         "<qxDragManipulator minDistance='49'/><qx2DManipulator minAltitude='1'/>",
         {7, 28.284271f, -90, 90, true, true, 4, 1, 8, 8, 1, 8, 1},
         {}},
        {"a negative distance keeps the default", "<qxDragManipulator minDistance='-5'/>", "", defaults, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEngine engine(std::string("<dataset name='venue'><layer name='ground' type='QxEmptyLayer'/>") +
                              c.dataset + "</dataset>",
                          c.root);
        auto* drag = new QxDragManipulator(&engine.application());
        // The manipulator must be in the set before the dataset is loaded, or it would miss the
        // moment at which settings are read.
        engine.context().getManipulatorSet().setManipulator(2, drag);
        ::testing::internal::CaptureStdout();
        // The set has its manipulators read their settings when the dataset is set up.
        ASSERT_EQ(engine.viewer().loadDataset(0), 0);
        const std::string log = ::testing::internal::GetCapturedStdout();
        for (const std::string& line : c.expectedLog)
            EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
        // Expected lines are only searched for, so other output may surround them; a case that
        // expects none requires complete silence.
        if (c.expectedLog.empty()) {
            EXPECT_EQ(log, "");
        }

        const Settings& e = c.expected;
        // The distances are square roots and get a tolerance for rounding, whereas the remaining
        // settings are compared exactly.
        EXPECT_FLOAT_EQ(drag->getMinDistance(), e.minDistance);
        EXPECT_FLOAT_EQ(drag->getMaxDistance(), e.maxDistance);
        EXPECT_EQ(drag->getMinPitch(), e.minPitch);
        EXPECT_EQ(drag->getMaxPitch(), e.maxPitch);
        EXPECT_EQ(drag->isDoubleFingerYawing(), e.yawing);
        EXPECT_EQ(drag->isDoubleFingerPitching(), e.pitching);
        EXPECT_EQ(drag->getPanDamping(), e.panDamping);
        EXPECT_EQ(drag->getPanSensitivity(), e.panSensitivity);
        EXPECT_EQ(drag->getYawDamping(), e.yawDamping);
        EXPECT_EQ(drag->getPitchDamping(), e.pitchDamping);
        EXPECT_EQ(drag->getPitchSensitivity(), e.pitchSensitivity);
        EXPECT_EQ(drag->getZoomDamping(), e.zoomDamping);
        EXPECT_EQ(drag->getZoomSensitivity(), e.zoomSensitivity);
        // Without a projection the dataset has no extent, and the box stays as it was.
        QxVec3f min(1, 1, 1), max(1, 1, 1);
        // The call succeeds even for a box that is still all zeros. Both vectors start at 1, so
        // zeros prove that they were written.
        EXPECT_TRUE(drag->getSceneBoundingBox(min, max));
        EXPECT_EQ(min, QxVec3f());
        EXPECT_EQ(max, QxVec3f());
    }
}

namespace {

// Layers over an empty quadtree whose projection is UTM zone 31 north, so that the dataset gets a
// projection and with it an extent.
class ProjectedLayerLoader : public QxLayerLoader
{
public:
    // The loader keeps only a reference, so the tag map has to outlive it.
    explicit ProjectedLayerLoader(QxSpatialTagMap& tags) : mTags(tags) {}
    QxRefPtr<QxLayer> load(const QxLayerDescription& description, QxArchiveManager* manager) override
    {
        QxRefPtr<QxQuadtreeLayout> layout(QxQuadtreeLayout::create(0, 2));
        layout->setRootSize(100.0f);
        // The descriptor on the layout is what leads the dataset to a projection; the tree needs
        // no tiles for that.
        layout->setProjectionDescriptor("name=utm&zone=31&north=1");
        QxRefPtr<QxRealArchive> archive(new QxRealArchive("", manager));
        archive->setRoot(layout.get());
        return new QxSimpleLayer(description.mName, "", manager, mTags, archive.get(), nullptr, 0, false, 1.0f,
                                 1.0f);
    }

private:
    QxSpatialTagMap& mTags;
};

} // namespace

// Latitude and longitude limits become whole projected metres that bound the target, while the
// configured distances become the height range of the same box.
TEST(DragManipulatorConfiguration, TheDatasetExtentBoundsTheTargetAndTheDistancesTheHeight)
{
    TestEngine engine("<dataset name='paris'><layer name='ground' type='ProjectedLayer'/>"
                      "<limits><min lat='48.85' lon='2.29' height='0'/><max lat='48.86' lon='2.30' height='50'/>"
                      "</limits></dataset>",
                      "<qxDragManipulator minDistance='25' maxDistance='900'/>");
    QxEngine::QxViewer& viewer = engine.viewer();
    // Has to happen before the dataset is loaded, since the layer's type is looked up by this name
    // during loading.
    viewer.getArchiveManager()->getLayerRegistry()->registerLoader("ProjectedLayer",
                                                                   new ProjectedLayerLoader(*viewer.getTagMap()));
    auto* drag = new QxDragManipulator(&engine.application());
    engine.context().getManipulatorSet().setManipulator(2, drag);
    EXPECT_EQ(viewer.getDatasetExtent(), nullptr);
    ASSERT_EQ(viewer.loadDataset(0), 0);

    // The order is lowest x, highest x, lowest y, highest y, so a corner of the box takes elements
    // 0 and 2, or 1 and 3.
    const int32_t* extent = viewer.getDatasetExtent();
    ASSERT_NE(extent, nullptr);
    // About 448,000 east and 5,411,000 north in zone 31; a thousand metres or so across.
    EXPECT_GT(extent[0], 440000);
    EXPECT_LT(extent[0], extent[1]);
    EXPECT_LT(extent[1], 460000);
    EXPECT_GT(extent[2], 5400000);
    EXPECT_LT(extent[2], extent[3]);
    EXPECT_LT(extent[3], 5420000);

    QxVec3f min, max;
    ASSERT_TRUE(drag->getSceneBoundingBox(min, max));
    // The box holds heights, so 25 and 900 appear as configured and not as their square roots 5
    // and 30.
    EXPECT_EQ(min, QxVec3f(float(extent[0]), float(extent[2]), 25.0f));
    EXPECT_EQ(max, QxVec3f(float(extent[1]), float(extent[3]), 900.0f));

    // Taking over a camera above the origin, the target is held inside the extent.
    viewer.getCamera()->setPosition(QxVec3f(0, 0, 100));
    viewer.getCamera()->setOrientation(QxVec3f(0, 0, -1), QxVec3f(0, 1, 0), QxVec3f(1, 0, 0));
    engine.context().getManipulatorSet().setCurrentManipulator(2);
    // The origin lies below both lower limits, so the target ends at that corner. Its z stays 0
    // although the box begins at 25, because that range is for the camera.
    EXPECT_EQ(drag->getTarget(), QxVec3f(float(extent[0]), float(extent[2]), 0.0f));

    viewer.unloadDataset();
    EXPECT_EQ(viewer.getDatasetExtent(), nullptr);
}
