/*
 * Checks two limits on the camera, a box and a range of distances from a centre, by applying each
 * to a camera state built for the purpose. A guard edits the state in place: apply() moves
 * mPosition if needed and returns whether it did, and mPositionChanged has to agree. Table rows
 * each get a new guard, because a box guard carries its previous position and the box in use from
 * call to call.
 */
#include "camera/QxCameraRotations.h"
#include "cameramodifiers/QxCameraState.h"
#include "manipulators/QxDistanceGuard.h"
#include "manipulators/QxGuardBoxModifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>

namespace {

// The change flags stay as constructed, so one found set after apply() was set by the guard.
QxCameraState at(const QxVec3f& position, const QxQuatf& orientation = QxQuatf())
{
    QxCameraState state;
    state.mPosition = position;
    state.mOrientation = orientation;
    return state;
}

void expectVec(const QxVec3f& actual, const QxVec3f& expected, const char* what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-4f) << what << ", component " << i;
}

} // namespace

// All rows use a box from 0 to 10 on each axis. Slide clamps to it, Stop returns to the previous
// position, and StopZ clamps x and y but goes back when the camera is above the box.
TEST(GuardBox, PoliciesMarginAndLookAtKeepTheCameraInTheBox)
{
    // Looking straight down, and 60 degrees below the horizon (order-4 pitch 60 degrees) towards +y: the
    // latter's view ray meets a floor 10 below it at 10 / tan 60 = 5.7735 ahead; flatter views count as 45
    // degrees down.
    const QxQuatf down = QxCameraRotations::fromEulerAngles(0.0f, 1.5707964f, 0.0f);
    const QxQuatf steep = QxCameraRotations::fromEulerAngles(0.0f, 1.0471976f, 0.0f);
    const QxQuatf level = QxQuatf();
    struct Case
    {
        const char* what;
        int policy;
        bool margin;
        bool lookAt;
        QxQuatf orientation;
        QxVec3f position;
        bool changed;
        QxVec3f expected;
    };
    // With the margin on, x and y may leave the box by the height above the floor, up to 3: at
    // height 2 an x of 13 becomes 12, at height 9 an x of 14 becomes 13. In look-at mode the floor
    // point in view has to lie in the box: from height 10 at 60 degrees, y may run from -5.7735 to
    // 4.2265, so -5.5 passes and 5 becomes 4.2265.
    const Case cases[] = {
        {"inside: untouched", QxGuardBoxModifier::eSlide, false, false, level, {5, 5, 5}, false, {5, 5, 5}},
        {"Slide clamps each coordinate",
         QxGuardBoxModifier::eSlide,
         false,
         false,
         level,
         {12, 5, 11},
         true,
         {10, 5, 10}},
        {"Slide below the floor", QxGuardBoxModifier::eSlide, false, false, level, {-3, 4, -1}, true, {0, 4, 0}},
        {"Stop goes back", QxGuardBoxModifier::eStop, false, false, level, {12, 5, 5}, true, {5, 5, 5}},
        {"Stop inside: untouched", QxGuardBoxModifier::eStop, false, false, level, {9, 9, 9}, false, {9, 9, 9}},
        {"StopZ clamps x and y", QxGuardBoxModifier::eStopZ, false, false, level, {12, 5, 5}, true, {10, 5, 5}},
        {"StopZ above the box goes back",
         QxGuardBoxModifier::eStopZ,
         false,
         false,
         level,
         {5, 5, 11},
         true,
         {5, 5, 5}},
        {"margin: 2 above the floor may go 2 past the walls",
         QxGuardBoxModifier::eSlide,
         true,
         false,
         level,
         {11.5f, -1.5f, 2},
         false,
         {11.5f, -1.5f, 2}},
        {"margin: but no further", QxGuardBoxModifier::eSlide, true, false, level, {13, 5, 2}, true, {12, 5, 2}},
        {"margin: capped by its limit",
         QxGuardBoxModifier::eSlide,
         true,
         false,
         level,
         {14, 5, 9},
         true,
         {13, 5, 9}},
        {"look-at straight down: the box itself",
         QxGuardBoxModifier::eSlide,
         false,
         true,
         down,
         {12, 5, 5},
         true,
         {10, 5, 5}},
        {"look-at 60 degrees down: the ground point is bounded",
         QxGuardBoxModifier::eSlide,
         false,
         true,
         steep,
         {5, -5.5f, 10},
         false,
         {5, -5.5f, 10}},
        {"look-at 60 degrees down: looking past the far wall",
         QxGuardBoxModifier::eSlide,
         false,
         true,
         steep,
         {5, 5, 10},
         true,
         {5, 10 - 5.7735f, 10}},
        {"look-at level: taken as 45 degrees down",
         QxGuardBoxModifier::eSlide,
         false,
         true,
         level,
         {5, 5, 10},
         true,
         {5, 0, 10}},
    };
    for (const Case& c : cases) {
        QxGuardBoxModifier guard(QxVec3f(0, 0, 0), QxVec3f(10, 10, 10), c.policy);
        // Stop and StopZ fall back on this position, so it is set before apply().
        guard.setPreviousPosition(QxVec3f(5, 5, 5));
        guard.setMarginEnabled(c.margin);
        guard.setMarginLimit(3.0f);
        guard.setLookAtMode(c.lookAt);
        QxCameraState state = at(c.position, c.orientation);
        EXPECT_EQ(guard.apply(state), c.changed) << c.what;
        EXPECT_EQ(state.mPositionChanged, c.changed) << c.what;
        EXPECT_FALSE(state.mOrientationChanged) << c.what;
        expectVec(state.mPosition, c.expected, c.what);
    }
}

TEST(GuardBox, StopClampsThePreviousPositionWhenItsHeightIsInside)
{
    // The box changed under the camera: where it was is now outside in x, though not in z.
    QxGuardBoxModifier guard(QxVec3f(0, 0, 0), QxVec3f(10, 10, 10), QxGuardBoxModifier::eStop);
    guard.setPreviousPosition(QxVec3f(15, 5, 5));
    // Height 20 is outside, so Stop goes back to the previous position, whose x of 15 is then
    // clamped to 10.
    QxCameraState state = at(QxVec3f(5, 5, 20));
    EXPECT_TRUE(guard.apply(state));
    expectVec(state.mPosition, QxVec3f(10, 5, 5), "clamped previous position");
}

TEST(GuardBox, SmallBoxesConstrainNothingAndUnknownPoliciesAreRefused)
{
    QxGuardBoxModifier unset;
    QxCameraState state = at(QxVec3f(1e6f, 0, 0));
    EXPECT_FALSE(unset.apply(state)) << "the default box is invalid";

    // Minimum and maximum are in order; it is the size of half a unit that makes this box invalid.
    QxGuardBoxModifier tiny(QxVec3f(0, 0, 0), QxVec3f(0.5f, 0.5f, 0.5f), QxGuardBoxModifier::eSlide);
    EXPECT_FALSE(tiny.isValid());
    EXPECT_FALSE(tiny.apply(state));

    QxGuardBoxModifier guard(QxVec3f(0, 0, 0), QxVec3f(10, 10, 10), QxGuardBoxModifier::eStopZ);
    std::ostringstream log;
    // The refusal is printed on std::cout, so its buffer is swapped to catch the text. It has to
    // be put back before the local stream is destroyed.
    std::streambuf* saved = std::cout.rdbuf(log.rdbuf());
    const bool accepted = guard.setPolicy("slide");
    std::cout.rdbuf(saved);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(guard.getPolicy(), QxGuardBoxModifier::eStopZ);
    EXPECT_NE(log.str().find("There is no policy named slide for guard box modifier"), std::string::npos)
        << log.str();
    EXPECT_TRUE(guard.setPolicy("Stop"));
    EXPECT_EQ(guard.getPolicy(), QxGuardBoxModifier::eStop);

    // Leaving look-at mode puts the box in use back.
    guard.setLookAtMode(true);
    // No apply() follows the switch back, so setLookAtMode(false) itself has to restore the box
    // that getActiveBox() returns.
    QxCameraState looking = at(QxVec3f(5, 5, 10));
    guard.apply(looking);
    guard.setLookAtMode(false);
    QxVec3f min, max;
    guard.getActiveBox(min, max);
    expectVec(min, QxVec3f(0, 0, 0), "active min");
    expectVec(max, QxVec3f(10, 10, 10), "active max");
}

TEST(DistanceGuard, KeepsTheCameraBetweenItsLimitsAndStaysPutAtTheCentre)
{
    struct Case
    {
        const char* what;
        QxVec3f position;
        bool changed;
        QxVec3f expected;
    };
    // Too far: the offset (0, 15, 20) is 25 long and is scaled by 20 / 25 to (0, 12, 16). At the
    // centre the distance 0 is below the minimum of 10 too, but there is no direction to scale, so
    // apply() answers false.
    const Case cases[] = {
        {"too far: pulled in along the same line", {1, 2 + 15, 2 + 20}, true, {1, 2 + 12, 2 + 16}},
        {"too near: pushed out", {1, 2, 2 + 5}, true, {1, 2, 2 + 10}},
        {"between: untouched", {1, 2 + 12, 2}, false, {1, 2 + 12, 2}},
        {"at the centre: no line to move along", {1, 2, 2}, false, {1, 2, 2}},
    };
    for (const Case& c : cases) {
        QxDistanceGuard guard(QxVec3f(1, 2, 2), 10.0f, 20.0f);
        QxCameraState state = at(c.position);
        EXPECT_EQ(guard.apply(state), c.changed) << c.what;
        EXPECT_EQ(state.mPositionChanged, c.changed) << c.what;
        expectVec(state.mPosition, c.expected, c.what);
    }
}
