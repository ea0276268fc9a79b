#include "support/ExpectNear.h"

#include "foundation/QxMatrix.h"
#include "lines/QxLinePath.h"
#include "lines/QxLineSample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

const float scInfinity = std::numeric_limits<float>::infinity();

QxLineSample sample(float x, float y, float z, float width = 1.0f, QxVec4f colour = QxVec4f(1, 1, 1, 1))
{
    QxLineSample s;
    s.mPosition = QxVec3f(x, y, z);
    s.mWidth = width;
    s.mColor = colour;
    return s;
}

QxRefPtr<QxLinePath> pathOf(const std::vector<QxLineSample>& samples, float cornerRadius = scInfinity)
{
    return QxRefPtr<QxLinePath>(QxLinePath::create(samples, cornerRadius));
}

// The frame's orientation carries z onto `forward` and y onto `up` (unit vectors square to each other).
void expectAxes(const QxQuatf& orientation, const QxVec3f& forward, const QxVec3f& up, const std::string& what)
{
    const QxMatrix3f m(orientation);
    for (int row = 0; row < 3; ++row) {
        EXPECT_NEAR(m(row, 2), forward[row], 1e-5f) << what << " direction " << row;
        EXPECT_NEAR(m(row, 1), up[row], 1e-5f) << what << " up " << row;
    }
}

void expectAttributes(const QxLinePathFrame& frame, const std::vector<float>& expected, const std::string& what)
{
    for (int a = 0; a < QxLinePathFrame::mscAttributeCount; ++a)
        EXPECT_NEAR(frame.mAttributes[a], expected[a], 1e-5f) << what << " attribute " << a;
}

void expectSameFrame(const QxLinePathFrame& actual, const QxLinePathFrame& expected, const std::string& what)
{
    EXPECT_EQ(actual.mPosition, expected.mPosition) << what;
    EXPECT_EQ(actual.mOrientation, expected.mOrientation) << what;
    EXPECT_EQ(actual.mTangent, expected.mTangent) << what;
    EXPECT_EQ(actual.mDistance, expected.mDistance) << what;
    for (int a = 0; a < QxLinePathFrame::mscAttributeCount; ++a)
        EXPECT_EQ(actual.mAttributes[a], expected.mAttributes[a]) << what << " attribute " << a;
}

const QxVec3f scX(1, 0, 0), scY(0, 1, 0), scZ(0, 0, 1);

} // namespace

TEST(LinePath, TwoSamplesGiveAStraightPathWhoseInsideFollowsTheSmoothstep)
{
    // Width 2 red to width 4 half-transparent blue along 10 units of +x.
    QxRefPtr<QxLinePath> path =
        pathOf({sample(0, 0, 0, 2, QxVec4f(1, 0, 0, 1)), sample(10, 0, 0, 4, QxVec4f(0, 0, 1, 0.5f))});
    const std::vector<QxLinePathFrame>& frames = path->getFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].mDistance, 0.0f);
    EXPECT_EQ(frames[1].mDistance, 10.0f);
    EXPECT_EQ(path->getLength(), 10.0f);
    for (const QxLinePathFrame& frame : frames) {
        EXPECT_EQ(frame.mTangent, QxVec3f());
        expectAxes(frame.mOrientation, scX, scZ, "end");
    }

    struct Case
    {
        float distance;
        // Smoothstep of distance / 10: zero end tangents crowd the positions towards the ends.
        float weight;
    };
    const Case cases[] = {{0.0f, 0.0f}, {2.5f, 0.15625f}, {5.0f, 0.5f}, {7.5f, 0.84375f}, {10.0f, 1.0f}};
    for (const Case& c : cases) {
        const std::string what = "at " + std::to_string(c.distance);
        const QxLinePathFrame frame = path->getFrameAt(c.distance);
        expectNear(frame.mPosition, QxVec3f(10.0f * c.weight, 0, 0), what);
        expectAttributes(frame, {2 + 2 * c.weight, 1 - c.weight, 0, c.weight, 1 - 0.5f * c.weight}, what);
        expectAxes(frame.mOrientation, scX, scZ, what);
        EXPECT_EQ(frame.mDistance, c.distance) << what;
    }
}

TEST(LinePath, ARightAngleCornerTurnsOverHalfTheSegmentsOrOverTheRadius)
{
    // 10 units along +x, then 10 along +y; widths 0, 10 and 20.
    const std::vector<QxLineSample> samples = {sample(0, 0, 0, 0), sample(10, 0, 0, 10), sample(10, 10, 0, 20)};
    struct Case
    {
        float radius;
        // From the corner to where the turn begins and ends.
        float reach;
        // The path half-way round the turn (distance 10).
        QxVec3f middle;
    };
    // Half-way, u = 1/2: (P_a + P_b) / 2 + D / 8 (T_a - T_b), the curve cutting inside the corner.
    const Case cases[] = {
        {scInfinity, 5.0f, {8.75f, 1.25f, 0}},
        {1.0f, 1.0f, {9.75f, 0.25f, 0}},
        {0.0f, 0.0f, {10, 0, 0}},
        // A negative radius gives sharp corners, not frames that step back.
        {-3.0f, 0.0f, {10, 0, 0}},
        {std::numeric_limits<float>::quiet_NaN(), 5.0f, {8.75f, 1.25f, 0}},
    };
    for (const Case& c : cases) {
        const std::string what = "radius " + std::to_string(c.radius);
        QxRefPtr<QxLinePath> path = pathOf(samples, c.radius);
        const std::vector<QxLinePathFrame>& frames = path->getFrames();
        ASSERT_EQ(frames.size(), 4u) << what;

        const QxVec3f positions[4] = {{0, 0, 0}, {10 - c.reach, 0, 0}, {10, c.reach, 0}, {10, 10, 0}};
        const float distances[4] = {0, 10 - c.reach, 10 + c.reach, 20};
        const QxVec3f tangents[4] = {{}, scX, scY, {}};
        const QxVec3f directions[4] = {scX, scX, scY, scY};
        const float widths[4] = {0, 10 - c.reach, 10 + c.reach, 20};
        for (int i = 0; i < 4; ++i) {
            const std::string frame = what + " frame " + std::to_string(i);
            expectNear(frames[i].mPosition, positions[i], frame);
            EXPECT_FLOAT_EQ(frames[i].mDistance, distances[i]) << frame;
            EXPECT_EQ(frames[i].mTangent, tangents[i]) << frame;
            EXPECT_NEAR(frames[i].mAttributes[0], widths[i], 1e-5f) << frame;
            expectAxes(frames[i].mOrientation, directions[i], scZ, frame);
        }

        const QxLinePathFrame middle = path->getFrameAt(10.0f);
        expectNear(middle.mPosition, c.middle, what + " middle");
        EXPECT_NEAR(middle.mAttributes[0], 10.0f, 1e-5f) << what;
        if (c.reach > 0.0f)
            expectAxes(middle.mOrientation, QxVec3f(1, 1, 0) * std::sqrt(0.5f), scZ, what + " middle");
    }
}

TEST(LinePath, BetweenTwoTurnsThePathRunsStraightAndBeyondItsEndsItStops)
{
    // A zigzag in the ground plane: turns at (10, 0) and (10, 20), radius 2.
    QxRefPtr<QxLinePath> path =
        pathOf({sample(0, 0, 0), sample(10, 0, 0), sample(10, 20, 0), sample(30, 20, 0)}, 2.0f);
    ASSERT_EQ(path->getFrames().size(), 6u);
    EXPECT_FLOAT_EQ(path->getLength(), 50.0f);
    // The second segment runs straight from distance 12 (the end of the first turn) to 28.
    for (float distance : {12.0f, 15.0f, 20.0f, 27.5f}) {
        const QxLinePathFrame frame = path->getFrameAt(distance);
        expectNear(frame.mPosition, QxVec3f(10, distance - 10, 0), "straight at " + std::to_string(distance));
        expectAxes(frame.mOrientation, scY, scZ, "straight at " + std::to_string(distance));
    }

    const std::vector<QxLinePathFrame>& frames = path->getFrames();
    expectSameFrame(path->getFrameAt(-1.0f), frames.front(), "before the start");
    expectSameFrame(path->getFrameAt(std::numeric_limits<float>::quiet_NaN()), frames.front(), "NaN");
    expectSameFrame(path->getFrameAt(50.5f), frames.back(), "after the end");
    expectSameFrame(path->getFrameAt(frames[3].mDistance), frames[3], "on a frame");
}

TEST(LinePath, SteepSegmentsTakeTheirUpFromTheirNeighbours)
{
    const float c40 = std::cos(40.0f * std::numbers::pi_v<float> / 180.0f);
    const float s40 = std::sin(40.0f * std::numbers::pi_v<float> / 180.0f);
    struct Frame
    {
        QxVec3f forward;
        QxVec3f up;
    };
    struct Case
    {
        const char* what;
        std::vector<QxLineSample> samples;
        float radius;
        std::vector<Frame> frames;
    };
    const Case cases[] = {
        // Nothing to lean on: +y is the up of every frame.
        {"only vertical segments, up then down",
         {sample(0, 0, 0), sample(0, 0, 10), sample(0, 0, 4)},
         scInfinity,
         {{scZ, scY}, {scZ, scY}, {-scZ, scY}, {-scZ, scY}}},
        // The climb after the corner leans back against the way it came; the last frame follows it.
        {"along +x then up",
         {sample(0, 0, 0), sample(10, 0, 0), sample(10, 0, 10)},
         scInfinity,
         {{scX, scZ}, {scX, scZ}, {scZ, -scX}, {scZ, -scX}}},
        // Falling after the corner: the up is the way it came.
        {"along +x then down",
         {sample(0, 0, 10), sample(10, 0, 10), sample(10, 0, 0)},
         scInfinity,
         {{scX, scZ}, {scX, scZ}, {-scZ, scX}, {-scZ, scX}}},
        // Climbing into the first corner: the first frame takes the up of the turn's beginning.
        {"up then along +y",
         {sample(0, 0, 0), sample(0, 0, 10), sample(0, 10, 10)},
         scInfinity,
         {{scZ, -scY}, {scZ, -scY}, {scY, scZ}, {scY, scZ}}},
        // A shaft of two vertical segments between two level ones: the frames inside it turn their up from
        // -x to -y with their distance between the frames at its two ends (distances 11, 19, 21 and 29).
        {"a shaft between two level segments",
         {sample(0, 0, 0), sample(10, 0, 0), sample(10, 0, 10), sample(10, 0, 20), sample(10, 10, 20)},
         1.0f,
         {{scX, scZ},
          {scX, scZ},
          {scZ, -scX},
          {scZ, QxVec3f(-c40, -s40, 0)},
          {scZ, QxVec3f(-s40, -c40, 0)},
          {scZ, -scY},
          {scY, scZ},
          {scY, scZ}}},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxLinePath> path = pathOf(c.samples, c.radius);
        const std::vector<QxLinePathFrame>& frames = path->getFrames();
        ASSERT_EQ(frames.size(), c.frames.size()) << c.what;
        for (size_t i = 0; i < frames.size(); ++i)
            expectAxes(frames[i].mOrientation, c.frames[i].forward, c.frames[i].up,
                       std::string(c.what) + " frame " + std::to_string(i));
    }
}

TEST(LinePath, FewerThanTwoSamplesGiveAPathWithoutFrames)
{
    for (size_t count : {0u, 1u}) {
        const std::vector<QxLineSample> samples(count, sample(1, 2, 3));
        QxRefPtr<QxLinePath> path = pathOf(samples);
        EXPECT_TRUE(path->getFrames().empty());
        EXPECT_EQ(path->getLength(), 0.0f);
        EXPECT_EQ(path->getFrameAt(0.0f).mPosition, QxVec3f());
    }
}
