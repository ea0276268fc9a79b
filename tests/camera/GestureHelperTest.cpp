/*
 * Checks the camera gesture helpers by feeding them made-up finger positions and times and
 * inspecting the camera state they change. Each test gives a helper its pivot, and a camera where
 * it takes one, supplies finger pairs or timed samples, then calls apply on a state built by at().
 * The result of apply tells whether the helper acted, and the state shows the new position and
 * orientation. Call order matters: a gesture needs a starting pair before the moved pair, and the
 * tracker needs its time set before the fingers or the coasting step that belong to it.
 */
#include "camera/QxCamera2.h"
#include "camera/QxCameraRotations.h"
#include "cameramodifiers/QxCameraState.h"
#include "manipulators/QxCameraMotionHelper.h"
#include "manipulators/QxGestureInertia.h"
#include "manipulators/QxLookAtPivotHelper.h"
#include "manipulators/QxTwoFingerRotationTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr float kPi = 3.14159265f;

// Sets only position and orientation, so the change flags keep the values a new state has. The
// default orientation serves tests that look at position alone.
QxCameraState at(const QxVec3f& position, const QxQuatf& orientation = QxQuatf())
{
    QxCameraState state;
    state.mPosition = position;
    state.mOrientation = orientation;
    return state;
}

// Checks all three position and four orientation components. A helper can return false and still
// have written a NaN, which the return value alone would not reveal.
bool isFinite(const QxCameraState& state)
{
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(state.mPosition[i]))
            return false;
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(state.mOrientation[i]))
            return false;
    return true;
}

// Element 1 is the pitch and element 0, read directly in the tests, the heading. Pitch grows
// downwards: 0 is level and pi/4 looks 45 degrees down.
float pitchOf(const QxCameraState& state)
{
    return state.mOrientation.toEulerAngles(4)[1];
}

} // namespace

TEST(PinchZoom, DoubledSpreadHalvesTheDistanceAndCoincidentFingersKeepTheCamera)
{
    QxCamera2 camera(true);
    camera.setPerspective(60.0f, 1.0f, 1.0f, 1000.0f);
    camera.setPosition(QxVec3f(3, 4, 100));
    QxCameraMotionHelper pinch;
    pinch.setTarget(&camera);
    pinch.setPivot(QxVec3f(3, 4, 0));
    pinch.start(QxVec2f(0.4f, 0.5f), QxVec2f(0.6f, 0.5f));
    ASSERT_TRUE(pinch.isActive());

    QxCameraState state = at(camera.getPosition());
    // The first pair was 0.2 apart and this one is 0.4, so the distance to the pivot scales by 0.2
    // / 0.4, from 100 to 50. The pivot lies straight below the camera, so x must stay 3.
    pinch.start(QxVec2f(0.3f, 0.5f), QxVec2f(0.7f, 0.5f));
    EXPECT_TRUE(pinch.apply(state));
    EXPECT_NEAR(state.mPosition[2], 50.0f, 1e-3f);
    EXPECT_NEAR(state.mPosition[0], 3.0f, 1e-5f);

    // The fingers meet: no spread to divide by, so the camera stays as it was.
    pinch.start(QxVec2f(0.5f, 0.5f), QxVec2f(0.5f, 0.5f));
    QxCameraState pinched = at(QxVec3f(3, 4, 50));
    EXPECT_FALSE(pinch.apply(pinched));
    EXPECT_TRUE(isFinite(pinched));
    // Compared exactly, because a rejected pinch must leave the position untouched and not merely
    // close.
    EXPECT_EQ(pinched.mPosition[2], 50.0f);

    // A pinch that starts with the fingers on one spot waits for them to spread.
    pinch.reset();
    // Set again after the reset, so that a missing pivot cannot be the reason for the inactive
    // pinch below.
    pinch.setPivot(QxVec3f(3, 4, 0));
    pinch.start(QxVec2f(0.5f, 0.5f), QxVec2f(0.5f, 0.5f));
    EXPECT_FALSE(pinch.isActive());
    QxCameraState waiting = at(QxVec3f(3, 4, 100));
    EXPECT_FALSE(pinch.apply(waiting));
    EXPECT_EQ(waiting.mPosition[2], 100.0f);
}

TEST(GestureHelpers, DoNothingWithoutAPivot)
{
    QxCamera2 camera(true);
    camera.setPerspective(60.0f, 1.0f, 1.0f, 1000.0f);
    camera.setPosition(QxVec3f(0, 0, 10));
    QxTwoFingerRotationTracker tracker(false, true, true);
    tracker.setTarget(&camera);
    tracker.begin(QxVec2f(0.4f, 0.5f), QxVec2f(0.6f, 0.5f));
    QxCameraMotionHelper pinch;
    pinch.setTarget(&camera);
    pinch.start(QxVec2f(0.4f, 0.5f), QxVec2f(0.6f, 0.5f));
    QxLookAtPivotHelper look(true, true);
    // The casts give the list one element type; three different pointer types would not deduce.
    // Calling through the base class puts all helpers through the same check.
    for (QxCameraModifier* helper :
         {static_cast<QxCameraModifier*>(&tracker), static_cast<QxCameraModifier*>(&pinch),
          static_cast<QxCameraModifier*>(&look)}) {
        QxCameraState state = at(QxVec3f(0, 0, 10));
        EXPECT_FALSE(helper->apply(state));
        // The flags are checked as well as the result, since a helper could return false yet mark
        // the state as changed.
        EXPECT_FALSE(state.mPositionChanged || state.mOrientationChanged);
    }
}

TEST(TwoFingerRotation, OrbitsThePivotWithinThePitchLimitsAndCoastsToAStop)
{
    QxCamera2 camera(true);
    const QxVec3f pivot(0, 0, 0);
    // 45 degrees down, 10 from the pivot.
    const QxQuatf start = QxCameraRotations::fromEulerAngles(0.0f, kPi / 4, 0.0f);
    const float distance = 10.0f;
    struct Case
    {
        const char* what;
        bool fixedPitch;
        float dy; // motion of both fingers along the window's y, in window heights
        float expectedPitch;
    };
    // From pi/4, about 0.785, a dy of 0.1 adds 0.314 and gives 1.100. A dy of -0.4 would give
    // 0.785 - 1.257 = -0.471, which is past level, so 0 is expected.
    const Case cases[] = {
        {"fixed pitch", true, 0.1f, kPi / 4},
        {"a drag of 0.1 of the window tilts by 0.1 pi", false, 0.1f, kPi / 4 + 0.1f * kPi},
        {"clamped at the level limit", false, -0.4f, 0.0f},
    };
    for (const Case& c : cases) {
        QxTwoFingerRotationTracker tracker(c.fixedPitch, false, true);
        tracker.setTarget(&camera);
        tracker.setPivot(pivot);
        // Stepping back from the pivot along the view direction puts the pivot in the centre of
        // view at exactly the given distance, which the checks below expect to survive the drag.
        QxCameraState state = at(pivot - QxCameraHelper::viewDirection(start) * distance, start);
        tracker.setTime(1.0);
        tracker.begin(QxVec2f(0.4f, 0.6f), QxVec2f(0.6f, 0.6f));
        tracker.setTime(1.1);
        // Both fingers move by the same amount, so the line between them keeps its angle and
        // length and only the tilt is exercised.
        tracker.begin(QxVec2f(0.4f, 0.6f + c.dy), QxVec2f(0.6f, 0.6f + c.dy));
        EXPECT_TRUE(tracker.apply(state)) << c.what;
        EXPECT_NEAR(pitchOf(state), c.expectedPitch, 1e-4f) << c.what;
        EXPECT_NEAR((state.mPosition - pivot).length(), distance, 1e-3f) << c.what;
        const QxVec3f towardsPivot = (pivot - state.mPosition) / distance;
        const QxVec3f looking = QxCameraHelper::viewDirection(state.mOrientation);
        EXPECT_NEAR(towardsPivot.dot(looking), 1.0f, 1e-4f) << c.what << ": the camera looks at the pivot";
    }

    // Turning the finger line by 0.2 radians turns the heading; lifting the fingers keeps it turning at
    // nine tenths of the last step each step, until a step turns by less than 0.002.
    QxTwoFingerRotationTracker tracker(true, false, true);
    tracker.setTarget(&camera);
    tracker.setPivot(pivot);
    QxCameraState state = at(pivot - QxCameraHelper::viewDirection(start) * distance, start);
    tracker.setTime(1.0);
    tracker.begin(QxVec2f(0.6f, 0.5f), QxVec2f(0.4f, 0.5f));
    tracker.setTime(1.1);
    // The fingers turn about their fixed midpoint (0.5, 0.5) at radius 0.1, so only the angle
    // changes. 0.2 radians in 0.1 seconds gives the heading velocity of 2.0 checked below.
    tracker.begin(QxVec2f(0.5f + 0.1f * std::cos(0.2f), 0.5f + 0.1f * std::sin(0.2f)),
                  QxVec2f(0.5f - 0.1f * std::cos(0.2f), 0.5f - 0.1f * std::sin(0.2f)));
    ASSERT_TRUE(tracker.apply(state));
    EXPECT_NEAR(tracker.getHeadingVelocity(), 2.0, 1e-3);
    // Coasting starts at the time of the last finger pair, and the loop advances by the same 0.1
    // seconds as the drag. The first coasting turn is therefore 0.9 x 0.2 = 0.18.
    tracker.startCoasting(1.1);
    float step = 0.2f;
    int steps = 0;
    double time = 1.1;
    // The cap of 200 ends the loop even if coasting never stops; the checks after it would then
    // fail instead of the test hanging.
    while (tracker.isCoasting() && steps < 200) {
        const float before = state.mOrientation.toEulerAngles(4)[0];
        time += 0.1;
        tracker.setTime(time);
        const bool moved = tracker.apply(state);
        if (!moved)
            break;
        // The heading may wrap between two steps, so the difference is brought into -pi to pi. A
        // change from 3.1 to -3.08 then counts as about 0.1 and not as -6.18.
        const float turned = std::remainder(state.mOrientation.toEulerAngles(4)[0] - before, 2 * kPi);
        step *= 0.9f;
        // A turn too small to keep coasting is not made.
        EXPECT_NEAR(std::fabs(turned), step < 0.002f ? 0.0f : step, 1e-4f) << "step " << steps;
        ++steps;
    }
    EXPECT_FALSE(tracker.isCoasting());
    // 0.2 x 0.9^n falls below 0.002 after 44 steps.
    EXPECT_NEAR(steps, 44, 1);
    EXPECT_TRUE(isFinite(state));
}

TEST(TwoFingerRotation, CoincidentFingersAndEqualTimesLeaveNoNaN)
{
    QxCamera2 camera(true);
    QxTwoFingerRotationTracker tracker(false, true, true);
    tracker.setTarget(&camera);
    tracker.setPivot(QxVec3f());
    const QxQuatf start = QxCameraRotations::fromEulerAngles(0.5f, kPi / 4, 0.0f);
    QxCameraState state = at(QxVec3f() - QxCameraHelper::viewDirection(start) * 10.0f, start);
    tracker.setTime(2.0);
    tracker.begin(QxVec2f(0.5f, 0.5f), QxVec2f(0.5f, 0.5f));
    // The same pair at the same time makes both the finger spread and the elapsed time zero, the
    // two values that could end up as divisors. The heading must stay at 0.5 and the velocities
    // finite.
    tracker.begin(QxVec2f(0.5f, 0.5f), QxVec2f(0.5f, 0.5f));
    tracker.apply(state);
    EXPECT_TRUE(isFinite(state));
    EXPECT_NEAR(state.mOrientation.toEulerAngles(4)[0], 0.5f, 1e-4f);
    EXPECT_TRUE(std::isfinite(tracker.getHeadingVelocity()) && std::isfinite(tracker.getPitchVelocity()));
}

TEST(GlideInertia, StartsOnlyFastEnoughAndDeceleratesWithHeight)
{
    struct Case
    {
        const char* what;
        float height;
        float unitsPerStep; // motion per sample along +x
        bool glides;
        float deceleration;
    };
    // At 9.375 steps a second, 16 units a step is a speed of 150, above the threshold of 2 x 10 =
    // 20. A step of 0.1 gives only 0.94, so no glide starts and the deceleration stays at 20.
    const Case cases[] = {
        // Samples 1/16 s apart: the four inside the 0.2 s window give a speed of 9.375 steps a second.
        {"fast: deceleration from the speed", 10.0f, 16.0f, true, 150.0f},
        {"too slow for twice the height", 10.0f, 0.1f, false, 20.0f},
        {"no motion", 10.0f, 0.0f, false, 20.0f},
    };
    for (const Case& c : cases) {
        QxGestureInertia glide;
        QxCameraState state = at(QxVec3f(0, 0, c.height));
        float time = 1.0f;
        for (int i = 0; i < 4; ++i) {
            // pushSample takes only a time; the position reaches the helper through apply, so the
            // two are called in pairs. Before start, apply must leave the camera alone and return
            // false.
            glide.pushSample(time);
            EXPECT_FALSE(glide.apply(state)) << c.what;
            state.mPosition[0] += c.unitsPerStep;
            // 1/16 is exact in binary floating point, so the sample times carry no rounding error
            // at the edge of the window.
            time += 0.0625f;
        }
        glide.start();
        glide.pushSample(time);
        EXPECT_EQ(glide.apply(state), c.glides) << c.what;
        EXPECT_EQ(glide.isActive(), c.glides) << c.what;
        EXPECT_NEAR(glide.getDeceleration(), c.deceleration, 1e-2f) << c.what;
        EXPECT_TRUE(isFinite(state)) << c.what;
    }

    // Two updates at one time measure nothing and move nothing.
    QxGestureInertia glide;
    QxCameraState state = at(QxVec3f(0, 0, 10));
    glide.pushSample(3.0f);
    glide.pushSample(3.0f);
    glide.start();
    EXPECT_FALSE(glide.apply(state));
    EXPECT_TRUE(isFinite(state));
}

TEST(LookAtPivot, TurnsTheCameraTowardsThePivot)
{
    QxLookAtPivotHelper look(true, true);
    look.setPivot(QxVec3f(10, 10, 0));
    // The camera is 10 above the pivot's plane and 10 away along y, so the expected direction is
    // (0, 1, -1) / sqrt(2). The starting heading of 2.0 has to be replaced to reach it.
    QxCameraState state = at(QxVec3f(10, 0, 10), QxCameraRotations::fromEulerAngles(2.0f, 0.0f, 0.0f));
    EXPECT_TRUE(look.apply(state));
    const QxVec3f looking = QxCameraHelper::viewDirection(state.mOrientation);
    EXPECT_NEAR(looking.dot(QxVec3f(0, 1, -1) / std::sqrt(2.0f)), 1.0f, 1e-4f);

    // Pitch limits hold; without heading the heading stays.
    QxLookAtPivotHelper pitchOnly(true, false);
    pitchOnly.setPitchLimits(-0.5f, 0.5f);
    pitchOnly.setPivot(QxVec3f(0, 0, 0));
    // The pivot is straight below, which calls for a pitch of pi/2, about 1.57; the limit holds it
    // at 0.5.
    QxCameraState above = at(QxVec3f(0, 0, 10), QxCameraRotations::fromEulerAngles(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(pitchOnly.apply(above));
    EXPECT_NEAR(pitchOf(above), 0.5f, 1e-4f);
    EXPECT_NEAR(above.mOrientation.toEulerAngles(4)[0], 1.0f, 1e-4f);

    // On the pivot there is nothing to look at.
    QxCameraState onPivot = at(QxVec3f(0, 0, 0));
    EXPECT_FALSE(look.apply(onPivot));
    EXPECT_TRUE(isFinite(onPivot));
}

TEST(LookAtPivot, FacesThePivotOnEverySide)
{
    // Every quarter of the finger-line angle, and the boundaries between them.
    const QxVec3f pivots[] = {QxVec3f(10, 0, 0),  QxVec3f(3, 7, 0),   QxVec3f(0, 10, 0),  QxVec3f(-6, 2, 0),
                              QxVec3f(-10, 0, 0), QxVec3f(-4, -9, 0), QxVec3f(0, -10, 0), QxVec3f(8, -1, 0)};
    for (const QxVec3f& pivot : pivots) {
        SCOPED_TRACE(std::to_string(pivot[0]) + ", " + std::to_string(pivot[1]));
        QxLookAtPivotHelper look(true, true);
        look.setPivot(pivot);
        // The camera stands over the origin, so each pivot's x and y are its horizontal offset.
        // Every pivot needs a pitch of at least pi/4, so the starting pitch of 0.3 cannot pass
        // without a turn.
        QxCameraState state = at(QxVec3f(0, 0, 10), QxCameraRotations::fromEulerAngles(2.0f, 0.3f, 0.0f));
        EXPECT_TRUE(look.apply(state));
        const QxVec3f towards = (pivot - state.mPosition) / (pivot - state.mPosition).length();
        EXPECT_NEAR(QxCameraHelper::viewDirection(state.mOrientation).dot(towards), 1.0f, 1e-4f);
    }
}
