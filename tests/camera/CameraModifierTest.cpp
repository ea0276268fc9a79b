/*
 * Tests the camera modifiers that change pitch, heading or position, together with the Euler angle
 * conversion they are judged by. Modifiers work on a QxCameraState in place, and the tests look at
 * the returned result, the change flags and the pose separately, because these can differ.
 * Orientations are read back as heading, pitch and roll in axis order 4. Fixed cases cover the
 * edges, and seeded random ones the range between them.
 */
#include "camera/QxCameraRotations.h"
#include "camera/QxEulerAngleOffset.h"
#include "camera/QxOrientationFilter.h"
#include "cameramodifiers/QxCameraState.h"
#include "foundation/QxQuaternion.h"
#include "manipulators/QxConditionalModifier.h"
#include "manipulators/QxManipulatorAnchor.h"
#include "manipulators/QxTranslationModifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

constexpr float kPi = 3.14159265358979f;

float degrees(float d)
{
    return d * kPi / 180.0f;
}

// Headings compare modulo a whole turn: 2 pi - 1e-7 and 0 are the same heading.
float headingDifference(float a, float b)
{
    // For 6.2 and 0.1 the plain difference is 6.1, while the other way round the circle it is 2 pi
    // - 6.1, about 0.183. The smaller of the two is returned.
    float d = std::fmod(std::fabs(a - b), 2.0f * kPi);
    return std::fmin(d, 2.0f * kPi - d);
}

// Reads q in order 4, where the angles are heading, pitch and roll. Heading gets the modular
// comparison; pitch and roll are compared as plain numbers, so a roll near a half turn, where the
// sign can flip, does not belong here.
void expectAngles(const QxQuatf& q, float heading, float pitch, float roll, const std::string& what)
{
    QxVec3f angles = q.toEulerAngles(4);
    EXPECT_LT(headingDifference(angles[0], heading), 1e-3f) << what << ": heading " << angles[0];
    EXPECT_NEAR(angles[1], pitch, 1e-3f) << what;
    EXPECT_NEAR(angles[2], roll, 1e-3f) << what;
}

QxCameraState stateWith(const QxQuatf& orientation)
{
    QxCameraState state;
    state.mOrientation = orientation;
    return state;
}

} // namespace

TEST(EulerAngles, KnownRotationsAndEveryAxisOrder)
{
    // Sine and cosine of 45 degrees: a quarter turn about an axis is the quaternion with h on that
    // axis and h as w.
    const float h = std::sqrt(0.5f);
    struct Case
    {
        const char* what;
        QxQuatf q;
        unsigned order;
        QxVec3f expected;
    };
    const Case cases[] = {
        {"identity, xyz", QxQuatf(), 0, QxVec3f()},
        {"identity, zxy", QxQuatf(), 4, QxVec3f()},
        {"identity, zyx", QxQuatf(), 5, QxVec3f()},
        {"quarter turn about z: the heading", QxQuatf(0, 0, h, h), 4, QxVec3f(kPi / 2, 0, 0)},
        {"sixth of a turn about x: the pitch", QxQuatf(0.5f, 0, 0, std::sqrt(0.75f)), 4, QxVec3f(0, kPi / 3, 0)},
        {"negative heading wraps into [0, 2 pi)", QxQuatf(0, 0, -h, h), 4, QxVec3f(3 * kPi / 2, 0, 0)},
        {"quarter turn about x, first axis of xyz", QxQuatf(h, 0, 0, h), 0, QxVec3f(kPi / 2, 0, 0)},
        {"quarter turn about y, first axis of yzx", QxQuatf(0, h, 0, h), 3, QxVec3f(kPi / 2, 0, 0)},
    };
    for (const Case& c : cases) {
        QxVec3f angles = c.q.toEulerAngles(c.order);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(angles[i], c.expected[i], 1e-5f) << c.what << " angle " << i;
    }
}

TEST(EulerAngles, OrderFourRoundTripsRandomOrientations)
{
    std::mt19937 random(20240611);
    // Pitch stays 5 degrees short of a quarter turn, where heading and roll can no longer be told
    // apart, and roll 1 degree short of a half turn, where its sign is ambiguous. The fixed seed
    // repeats the same samples with the same standard library.
    std::uniform_real_distribution<float> heading(0.0f, 360.0f), pitch(-85.0f, 85.0f), roll(-179.0f, 179.0f);
    for (int i = 0; i < 2000; ++i) {
        const float a0 = degrees(heading(random)), a1 = degrees(pitch(random)), a2 = degrees(roll(random));
        const QxQuatf q = QxCameraRotations::fromEulerAngles(a0, a1, a2);
        expectAngles(q, a0, a1, a2, "sample " + std::to_string(i));
        EXPECT_GE(q.toEulerAngles(4)[0], 0.0f);
        EXPECT_LT(q.toEulerAngles(4)[0], 2.0f * kPi);
    }
}

TEST(EulerAngleOffset, SetsThePitchAndKeepsHeadingAndRoll)
{
    struct Case
    {
        const char* what;
        QxQuatf start;
        float offset;
        bool changed;
        QxVec3f expected; // heading, pitch, roll after apply
    };
    // The pitch is replaced by the negated offset, not added to: a start pitch of 0.5 with offset
    // -0.2 ends at 0.2. A start that already has that pitch is reported as no change.
    const Case cases[] = {
        {"identity gets the pitch", QxQuatf(), 0.3f, true, QxVec3f(0, -0.3f, 0)},
        {"pitch already there", QxCameraRotations::aboutAxis(0, -0.3f), 0.3f, false, QxVec3f(0, -0.3f, 0)},
        {"no offset on a level view", QxQuatf(), 0.0f, false, QxVec3f()},
        {"heading and roll survive", QxCameraRotations::fromEulerAngles(4.0f, 0.5f, -0.4f), -0.2f, true,
         QxVec3f(4.0f, 0.2f, -0.4f)},
    };
    for (const Case& c : cases) {
        QxEulerAngleOffset modifier;
        ASSERT_TRUE(modifier.setOffset(c.offset));
        QxCameraState state = stateWith(c.start);
        EXPECT_EQ(modifier.apply(state), c.changed) << c.what;
        EXPECT_EQ(state.mOrientationChanged, c.changed) << c.what;
        EXPECT_FALSE(state.mPositionChanged) << c.what;
        if (!c.changed) {
            // Without a change the quaternion has to equal the start, not just describe nearly the
            // same angles, so it must not be rebuilt from them.
            EXPECT_TRUE(state.mOrientation == c.start) << c.what;
        }
        expectAngles(state.mOrientation, c.expected[0], c.expected[1], c.expected[2], c.what);
    }

    std::mt19937 random(7);
    std::uniform_real_distribution<float> heading(0.0f, 360.0f), pitch(-80.0f, 80.0f), roll(-170.0f, 170.0f);
    for (int i = 0; i < 500; ++i) {
        const float a0 = degrees(heading(random)), a2 = degrees(roll(random)), offset = degrees(pitch(random));
        QxEulerAngleOffset modifier;
        modifier.setOffset(offset);
        // The start gets a pitch of its own, drawn separately from the offset, and none of it may
        // remain in the result.
        QxCameraState state = stateWith(QxCameraRotations::fromEulerAngles(a0, degrees(pitch(random)), a2));
        modifier.apply(state);
        expectAngles(state.mOrientation, a0, -offset, a2, "sample " + std::to_string(i));
    }
}

TEST(EulerAngleOffset, TakesOnlyOffsetsWithinItsBounds)
{
    QxEulerAngleOffset modifier;
    modifier.setMinimum(-1.0f);
    modifier.setMaximum(1.0f);
    struct Case
    {
        float offset;
        bool stored;
        float expected;
    };
    // The cases share one modifier and depend on their order: a rejected offset leaves the value
    // stored before it, so 1.5 leaves 0.5 and -1.01 leaves -1. The bounds themselves are accepted.
    // NaN compares as within no range and is rejected too.
    const Case cases[] = {{0.5f, true, 0.5f},     {1.5f, false, 0.5f},
                          {1.0f, true, 1.0f},     {-1.0f, true, -1.0f},
                          {-1.01f, false, -1.0f}, {std::numeric_limits<float>::quiet_NaN(), false, -1.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(modifier.setOffset(c.offset), c.stored) << c.offset;
        EXPECT_EQ(modifier.getOffset(), c.expected) << c.offset;
    }
}

TEST(OrientationFilter, SetsOrTurnsTheHeading)
{
    const QxQuatf start = QxCameraRotations::fromEulerAngles(1.0f, -0.6f, 0.25f);
    struct Case
    {
        const char* what;
        bool absolute;
        float angle;
        bool changed;
        float heading;
    };
    // The start heading is 1. Relative angles are added to it, so 6 gives 7 - 2 pi, about 0.717;
    // absolute ones replace it, and -0.5 reads back as 2 pi - 0.5, about 5.783. Pitch and roll
    // have to survive in either mode.
    const Case cases[] = {
        {"relative by nothing", false, 0.0f, false, 1.0f},
        {"absolute to the current heading", true, 1.0f, false, 1.0f},
        {"absolute", true, 2.5f, true, 2.5f},
        {"absolute, negative", true, -0.5f, true, 2.0f * kPi - 0.5f},
        {"relative", false, 0.5f, true, 1.5f},
        {"relative past a whole turn", false, 6.0f, true, 7.0f - 2.0f * kPi},
        // The same rotation, but the target is not wrapped: it counts as a change.
        {"relative by a whole turn", false, 2.0f * kPi, true, 1.0f},
    };
    for (const Case& c : cases) {
        QxOrientationFilter filter;
        filter.setAbsolute(c.absolute);
        filter.setAngle(c.angle);
        QxCameraState state = stateWith(start);
        EXPECT_EQ(filter.apply(state), c.changed) << c.what;
        EXPECT_EQ(state.mOrientationChanged, c.changed) << c.what;
        expectAngles(state.mOrientation, c.heading, -0.6f, 0.25f, c.what);
    }
}

TEST(ConditionalModifier, RunsTheBranchTheConditionChooses)
{
    // The condition moves the state by (1, 0, 0) and reports true, or reports false without moving it.
    QxTranslationModifier moves(QxVec3f(1, 0, 0));
    QxEngine::QxManipulatorAnchor stays;
    // The condition and the two branches move along different axes, so the final position tells
    // which of them ran: x for the condition, y for the first branch, z for the second.
    QxTranslationModifier whenTrue(QxVec3f(0, 10, 0));
    QxTranslationModifier whenFalse(QxVec3f(0, 0, 100));
    struct Case
    {
        const char* what;
        QxCameraModifier* condition;
        QxCameraModifier* whenTrue;
        QxCameraModifier* whenFalse;
        bool changed;
        QxVec3f position;
    };
    const Case cases[] = {
        {"no condition", nullptr, &whenTrue, &whenFalse, false, {0, 0, 0}},
        {"true: the first branch", &moves, &whenTrue, &whenFalse, true, {1, 10, 0}},
        {"true without a first branch: false, the condition's move kept",
         &moves,
         nullptr,
         &whenFalse,
         false,
         {1, 0, 0}},
        {"false: the second branch's answer", &stays, &whenTrue, &whenFalse, true, {0, 0, 100}},
        {"false without a second branch", &stays, &whenTrue, nullptr, false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        QxConditionalModifier conditional;
        conditional.set(c.condition, c.whenTrue, c.whenFalse);
        QxCameraState state;
        // The result comes from the branch that ran and is false without one, so it can be false
        // for a state that has moved.
        EXPECT_EQ(conditional.apply(state), c.changed) << c.what;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(state.mPosition[i], c.position[i]) << c.what;
    }

    // A zero translation still reports a change, so that the position is written.
    QxTranslationModifier zero;
    QxCameraState state;
    EXPECT_TRUE(zero.apply(state));
    EXPECT_TRUE(state.mPositionChanged);
    // The anchor carries points for its owner; the second goes with a new first.
    QxEngine::QxManipulatorAnchor anchor;
    anchor.setSecondPoint(QxVec3f(1, 2, 3));
    EXPECT_TRUE(anchor.hasSecondPoint());
    // Setting the first point drops the second, so a caller that wants both has to set the first
    // one first.
    anchor.setPoint(QxVec3f(4, 5, 6));
    EXPECT_FALSE(anchor.hasSecondPoint());
    EXPECT_FALSE(anchor.apply(state));
}
