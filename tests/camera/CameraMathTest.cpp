/*
 * Checks the camera's projection matrices, the conversion of quaternions to Euler angles, slerp,
 * and the matrices built from a quaternion or a look-at, against values worked out by hand or by a
 * second route. The projection tests set up cameras and compare matrix elements. The angle tests
 * mostly build a quaternion as a product of three single-axis turns and read the angles back in
 * the same axis order. Quaternions are compared by component where the sign matters, and by the
 * size of their dot product where q and -q count as equal.
 */
#include "camera/QxCamera2.h"
#include "camera/QxCameraRotations.h"
#include "foundation/QxMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float mscHalfPi = std::numbers::pi_v<float> / 2.0f;

QxQuatf about(int axis, float angle)
{
    return QxCameraRotations::aboutAxis(axis, angle);
}

float dot(const QxQuatf& a, const QxQuatf& b)
{
    return a.x() * b.x() + a.y() * b.y() + a.z() * b.z() + a.w() * b.w();
}

void expectQuatNear(const QxQuatf& actual, const QxQuatf& expected, float tolerance)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    EXPECT_NEAR(actual.z(), expected.z(), tolerance);
    EXPECT_NEAR(actual.w(), expected.w(), tolerance);
}

// Axis order of each Euler order: angle 0 about i, angle 1 about j, angle 2 about k.
struct Order
{
    int i, j, k;
};
// The index is the order number passed to toEulerAngles(). Order 4 is {2, 0, 1}: the first angle
// turns about z, the second about x, the third about y.
const Order mscOrders[6] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

// The quaternion whose angles in the order are (a0, a1, a2): Qk(a2) * Qj(a1) * Qi(a0).
QxQuatf fromAngles(unsigned order, float a0, float a1, float a2)
{
    const Order& o = mscOrders[order];
    return about(o.k, a2) * about(o.j, a1) * about(o.i, a0);
}

} // namespace

TEST(CameraMath, DepthRangesAndTheFixedDepthConstants)
{
    QxCamera2 camera(true);
    camera.setPerspective(60.0f, 1.5f, 2.0f, 500.0f);
    const float n = 2.0f, f = 500.0f;
    struct Case
    {
        const char* what;
        const QxMatrix4f& matrix;
        float depthRow2, depthRow3;
    };
    // Row 2 gives the depth and row 3 gives w, the distance in front of the eye. At distance 2,
    // the near plane, the -1..1 matrix yields (2 * 502 - 2000) / 498 = -2, which divided by w = 2
    // is -1. The 0..1 matrix yields (2 * 500 - 1000) / 498 = 0 there.
    const Case cases[] = {
        {"-1..1", camera.getProjectionMatrix(), -(f + n) / (f - n), -2.0f * f * n / (f - n)},
        {"0..1", camera.getZeroToOneProjectionMatrix(), -f / (f - n), -f * n / (f - n)},
        // The single-precision values for near 0.1 and far 1 + sqrt(3), whatever the camera's planes.
        {"fixed depth", camera.getFixedDepthProjectionMatrix(), -1.0759863f, -0.20759861f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(c.matrix(2, 2), c.depthRow2);
        EXPECT_FLOAT_EQ(c.matrix(2, 3), c.depthRow3);
        EXPECT_EQ(c.matrix(3, 2), -1.0f);
        EXPECT_EQ(c.matrix(3, 3), 0.0f);
        // The field of view is the same in all three.
        EXPECT_NEAR(c.matrix(0, 0), camera.getProjectionMatrix()(0, 0), 1e-5f);
        EXPECT_NEAR(c.matrix(1, 1), camera.getProjectionMatrix()(1, 1), 1e-5f);
    }
}

// The projection the sky is drawn with: the camera's field of view between other planes, always a
// perspective, and nothing while the camera has no frustum yet.
TEST(CameraMath, FieldOfViewProjectionKeepsTheViewBetweenOtherPlanes)
{
    QxCamera2 perspective(true);
    perspective.setPerspective(60.0f, 1.5f, 2.0f, 500.0f);
    QxCamera2 orthographic(false);
    orthographic.setFrustum(2.0f, 500.0f, -1.0f, 1.0f, -1.5f, 1.5f);
    QxCamera2 offCentre(true);
    offCentre.setFrustum(4.0f, 80.0f, -1.0f, 3.0f, -2.0f, 6.0f);
    const float n = 0.1f, f = 1.0f;
    struct Case
    {
        const char* what;
        const QxCamera2& camera;
    };
    const Case cases[] = {{"perspective", perspective}, {"orthographic", orthographic}, {"off centre", offCentre}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QxMatrix4f projection;
        ASSERT_TRUE(c.camera.getFieldOfViewProjection(n, f, projection));
        const QxCamera2::Frustum& frustum = c.camera.getFrustum();
        // A view keeps its angles when the near rectangle shrinks in step with the near distance.
        // For the off-centre camera the scale is 0.1 / 4 = 0.025, so its right edge 6 moves to
        // 0.15.
        const float scale = n / frustum[QxCamera2::eNear];
        QxCamera2 expected(true);
        expected.setFrustum(n, f, frustum[QxCamera2::eBottom] * scale, frustum[QxCamera2::eTop] * scale,
                            frustum[QxCamera2::eLeft] * scale, frustum[QxCamera2::eRight] * scale);
        EXPECT_TRUE(projection == expected.getProjectionMatrix());
        EXPECT_FLOAT_EQ(projection(2, 2), -(f + n) / (f - n));
        EXPECT_FLOAT_EQ(projection(2, 3), -2.0f * f * n / (f - n));
        EXPECT_EQ(projection(3, 2), -1.0f);
        // Scaling leaves these elements alone: 2 * near / (right - left) is 8 / 8 = 1 for the
        // off-centre camera and 0.2 / 0.2 = 1 after it. An orthographic matrix is built from other
        // terms, so there is nothing to compare.
        if (c.camera.isPerspective()) {
            EXPECT_NEAR(projection(0, 0), c.camera.getProjectionMatrix()(0, 0), 1e-5f);
            EXPECT_NEAR(projection(1, 1), c.camera.getProjectionMatrix()(1, 1), 1e-5f);
            EXPECT_NEAR(projection(0, 2), c.camera.getProjectionMatrix()(0, 2), 1e-5f);
            EXPECT_NEAR(projection(1, 2), c.camera.getProjectionMatrix()(1, 2), 1e-5f);
        }
    }

    const QxCamera2 unset(true);
    // Filled with something other than identity or zero, so that a write by the failing call would
    // show.
    QxMatrix4f untouched = QxMatrix4f::scale(2, 3, 4);
    EXPECT_FALSE(unset.getFieldOfViewProjection(n, f, untouched));
    EXPECT_TRUE(untouched == QxMatrix4f::scale(2, 3, 4));
}

TEST(CameraMath, EulerAnglesRoundTripInEveryAxisOrder)
{
    struct Case
    {
        const char* what;
        float a0, a1, a2;
    };
    const Case cases[] = {
        {"identity", 0.0f, 0.0f, 0.0f},
        {"all three turned", 0.4f, 0.3f, -0.2f},
        // Angle 0 comes back wrapped into [0, 2 pi).
        {"negative first angle", -1.0f, -0.5f, 1.2f},
        {"a half turn about the first axis", 3.0f, 0.0f, 0.0f},
    };
    for (unsigned order = 0; order < 6; ++order)
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << ", order " << order);
            const QxVec3f angles = fromAngles(order, c.a0, c.a1, c.a2).toEulerAngles(order);
            // Just the first angle is wrapped: -1 comes back as 2 pi - 1, about 5.283. The other
            // two come back signed, as in -0.5 and 1.2.
            const float wrapped = c.a0 < 0.0f ? c.a0 + 2.0f * std::numbers::pi_v<float> : c.a0;
            EXPECT_NEAR(angles[0], wrapped, 1e-5f);
            EXPECT_NEAR(angles[1], c.a1, 1e-5f);
            EXPECT_NEAR(angles[2], c.a2, 1e-5f);
            EXPECT_GE(angles[0], 0.0f);
            EXPECT_LT(angles[0], 6.2831855f);
        }

    // The camera's order: a quarter turn about z is a heading of pi/2 and nothing else.
    const QxVec3f heading = QxQuatf(0.0f, 0.0f, 0.7071068f, 0.7071068f).toEulerAngles(4);
    EXPECT_NEAR(heading[0], mscHalfPi, 1e-6f);
    EXPECT_NEAR(heading[1], 0.0f, 1e-6f);
    EXPECT_NEAR(heading[2], 0.0f, 1e-6f);
}

TEST(CameraMath, AtGimbalLockTheFirstAngleCarriesTheWholeTurn)
{
    for (unsigned order = 0; order < 6; ++order)
        for (float middle : {mscHalfPi, -mscHalfPi}) {
            SCOPED_TRACE(::testing::Message() << "order " << order << ", middle angle " << middle);
            // With the middle angle at a quarter turn the first and third axes fall together, so
            // only the sum or difference of the outer angles is defined. The convention checked
            // here puts it all into the first and returns exactly 0 for the third.
            const QxQuatf q = fromAngles(order, 0.4f, middle, -0.2f);
            const QxVec3f angles = q.toEulerAngles(order);
            EXPECT_EQ(angles[2], 0.0f);
            // Looser than the other bounds, because the sine is flat at a quarter turn: an error
            // of 1e-7 in it amounts to about 4.5e-4 in the angle.
            EXPECT_NEAR(angles[1], middle, 1e-3f);
            // The same rotation as the original (q and -q rotate alike).
            EXPECT_NEAR(std::fabs(dot(fromAngles(order, angles[0], angles[1], angles[2]), q)), 1.0f, 1e-5f);
        }
}

TEST(CameraMath, SlerpEdgeCases)
{
    const QxQuatf a = about(2, 0.0f);
    const QxQuatf b = about(2, 1.0f);
    // The dot products of these two with themselves are 0.25 and 1.8, one below and one above 1.
    // Slerp normalises the first and returns the second as it came.
    const QxQuatf shortQ(0.0f, 0.0f, 0.3f, 0.4f); // length 0.5
    const QxQuatf longQ(0.0f, 0.0f, 0.6f, 1.2f);
    struct Case
    {
        const char* what;
        QxQuatf from, to;
        float t;
        QxQuatf expected;
    };
    const Case cases[] = {
        {"half-way", a, b, 0.5f, about(2, 0.5f)},
        {"below 0 is the start", a, b, -3.0f, a},
        {"above 1 is the end", a, b, 7.0f, b},
        {"a quaternion with itself", b, b, 0.3f, b},
        {"the shorter arc: the negated end is the same rotation", a, QxQuatf(-b.x(), -b.y(), -b.z(), -b.w()), 0.5f,
         about(2, 0.5f)},
        {"a short quaternion with itself comes back normalised", shortQ, shortQ, 0.0f, QxQuatf(0, 0, 0.6f, 0.8f)},
        {"a long one with itself comes back unchanged", longQ, longQ, 0.0f, longQ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectQuatNear(c.from.slerp(c.t, c.to), c.expected, 1e-6f);
    }
}

TEST(CameraMath, MatrixOfAQuaternionAndTheLookAt)
{
    const QxMatrix4f quarterTurn(QxQuatf(0.0f, 0.0f, 0.7071068f, 0.7071068f));
    // Elements 0 to 2 are the first row of the turn, (cos, -sin, 0), and elements 4 to 6 the
    // second, (sin, cos, 0).
    const float expected[7] = {0, -1, 0, 0, 1, 0, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(quarterTurn[i], expected[i], 1e-6f) << "element " << i;

    // Rows s = f x up, v = s x f and -f with f from the target to the eye; -eye in column 3, not rotated.
    const QxMatrix4f lookAt = QxMatrix4f::makeLookAtLH(QxVec3f(1, 2, 3), QxVec3f(1, 12, 3), QxVec3f(0, 0, 5));
    // Here f is (0, -1, 0) and f x up is (-5, 0, 0), normalised to s = (-1, 0, 0), so v = s x f =
    // (0, 0, 1). The up vector of length 5 shows that it need not be a unit vector.
    const float rows[3][4] = {{-1, 0, 0, -1}, {0, 0, 1, -2}, {0, 1, 0, -3}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(lookAt(r, c), rows[r][c], 1e-6f) << "row " << r << ", column " << c;
}
