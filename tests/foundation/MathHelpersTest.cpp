/*
 * Checks the matrix inverse, the intersection of two planes, the heading matrix, the quaternion
 * pair applied to a camera state and the screen transform, partly against values worked out by
 * hand and partly by properties the result must have. Matrices are indexed column by column:
 * elements 0 to 2, 4 to 6 and 8 to 10 are the x, y and z axes, 12 to 14 the translation, and 3, 7,
 * 11 and 15 the bottom row. The two expectNear helpers compare element by element within a
 * tolerance.
 */
#include "cameramodifiers/QxCameraState.h"
#include "cameramodifiers/QxQuaternionPair.h"
#include "foundation/QxMatrix.h"
#include "maths/QxGeometryHelpers.h"
#include "maths/QxScreenTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>

namespace {

// Makes sixteen separate checks, so a failure names the element. A NaN fails as well, because no
// comparison with NaN holds.
void expectNear(const QxMatrix4f& actual, const QxMatrix4f& expected, float tolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

void expectNear(const QxVec3f& actual, const QxVec3f& expected, float tolerance)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

} // namespace

TEST(AffineInverse, IdentityAndTranslationInvertExactly)
{
    EXPECT_EQ(QxMatrix4f().inverse(), QxMatrix4f());
    EXPECT_EQ(QxMatrix4f::translation(3, -4, 5.5f).inverse(), QxMatrix4f::translation(-3, 4, -5.5f));
}

TEST(AffineInverse, UndoesRandomRotationScaleAndTranslation)
{
    // The fixed seed repeats the same matrices on each run with the same standard library, so a
    // failing round can be reproduced.
    std::mt19937 random(20240305);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> scale(0.2f, 5.0f);
    for (int round = 0; round < 50; ++round) {
        QxVec3f axis(unit(random), unit(random), unit(random));
        // The direction of a very short axis is poorly determined once normalized, so such a round
        // is skipped and fewer than 50 matrices may be tested.
        if (axis.length() < 0.1f)
            continue;
        const QxQuatf rotation = QxQuatf::fromAxisAngle(axis.normalized(), unit(random) * 3.14159f);
        // Scales first, then rotates, then translates. Scales between 0.2 and 5 keep the
        // determinant between 0.008 and 125, well away from the singular case.
        const QxMatrix4f m = QxMatrix4f::translation(unit(random) * 100, unit(random) * 100, unit(random) * 100) *
                             QxMatrix4f(rotation) * QxMatrix4f::scale(scale(random), scale(random), scale(random));
        const QxMatrix4f inverse = m.inverse();
        expectNear(inverse * m, QxMatrix4f(), 1e-5f);
        expectNear(m * inverse, QxMatrix4f(), 1e-4f);
        // The bottom row is compared without tolerance: an affine inverse has to keep it at 0, 0,
        // 0, 1 with no rounding residue.
        EXPECT_EQ(inverse[3], 0.0f);
        EXPECT_EQ(inverse[7], 0.0f);
        EXPECT_EQ(inverse[11], 0.0f);
        EXPECT_EQ(inverse[15], 1.0f);
    }
}

TEST(AffineInverse, SingularMatrixGivesSixteenNaNs)
{
    QxMatrix4f zeroAxis = QxMatrix4f::translation(1, 2, 3);
    // Elements 4 to 6 are the y axis. With that column zero the matrix flattens space onto a plane
    // and its determinant is 0, whatever the translation.
    zeroAxis[4] = zeroAxis[5] = zeroAxis[6] = 0.0f;
    QxMatrix4f dependent; // z axis onto x + y
    dependent[8] = 1.0f;
    dependent[9] = 1.0f;
    dependent[10] = 0.0f;
    for (const QxMatrix4f& m : {zeroAxis, QxMatrix4f::scale(0, 0, 0), dependent}) {
        const QxMatrix4f inverse = m.inverse();
        for (int i = 0; i < 16; ++i) {
            EXPECT_TRUE(std::isnan(inverse[i])) << "element " << i;
            // isnan accepts any NaN, so the bits are compared too in order to pin down the one
            // pattern expected. Copying them with memcpy reads the float as an integer without
            // breaking the aliasing rules.
            uint32_t bits;
            std::memcpy(&bits, &inverse[i], sizeof bits);
            EXPECT_EQ(bits, 0x7FA00000u);
        }
    }
}

TEST(IntersectPlanes, GivesAPointOnBothPlanesAndTheUnitDirectionOfTheLine)
{
    struct Case
    {
        // A plane is nx, ny, nz, d with nx*x + ny*y + nz*z + d = 0, so {1, 0, 0, -2} is x = 2. The
        // normal need not have unit length: {0, 0, 2, 8} is 2z + 8 = 0, or z = -4.
        float a[4];
        float b[4];
        // Of the many points on the line, the expected one has 0 in the coordinate where the
        // direction is largest. The line x = 2, z = 3 runs along y, so the point is (2, 0, 3).
        QxVec3f point;
        // The normalized cross product of a's normal with b's, so exchanging the planes would flip
        // its sign: (1, 0, 0) x (0, 0, 1) = (0, -1, 0).
        QxVec3f direction;
    };
    const Case cases[] = {
        {{1, 0, 0, 0}, {0, 1, 0, 0}, QxVec3f(0, 0, 0), QxVec3f(0, 0, 1)},    // x = 0, y = 0: runs along z
        {{1, 0, 0, -2}, {0, 0, 1, -3}, QxVec3f(2, 0, 3), QxVec3f(0, -1, 0)}, // x = 2, z = 3: along y
        {{0, 1, 0, -1}, {0, 0, 2, 8}, QxVec3f(0, 1, -4), QxVec3f(1, 0, 0)},  // y = 1, z = -4: along x
        // x + y = 2, z = 0: |nx| = |ny|, and a tie zeroes x.
        {{1, 1, 0, -2},
         {0, 0, 1, 0},
         QxVec3f(0, 2, 0),
         QxVec3f(std::numbers::sqrt2_v<float> / 2, -std::numbers::sqrt2_v<float> / 2, 0)},
    };
    for (const Case& c : cases) {
        QxVec3f point, direction;
        ASSERT_TRUE(qxIntersectPlanes(c.a, c.b, point, direction));
        expectNear(point, c.point, 1e-6f);
        expectNear(direction, c.direction, 1e-6f);
    }

    // Oblique planes: the point satisfies both equations and the direction lies in both.
    const float a[4] = {0.3f, -1.2f, 2.0f, 4.0f};
    const float b[4] = {-2.5f, 0.7f, 0.4f, -1.0f};
    QxVec3f point, direction;
    ASSERT_TRUE(qxIntersectPlanes(a, b, point, direction));
    for (const float* plane : {a, b}) {
        const QxVec3f normal(plane[0], plane[1], plane[2]);
        EXPECT_NEAR(normal.dot(point) + plane[3], 0.0f, 1e-5f);
        EXPECT_NEAR(normal.dot(direction), 0.0f, 1e-6f);
    }
    EXPECT_NEAR(direction.length(), 1.0f, 1e-6f);
}

TEST(IntersectPlanes, ParallelPlanesFailWithZeroOutputs)
{
    const float a[4] = {0, 0, 1, 0};
    const float b[4] = {0, 0, -3, 7};
    // The outputs start with other values, so the zeros expected below must have been written by
    // the failing call.
    QxVec3f point(1, 2, 3), direction(4, 5, 6);
    EXPECT_FALSE(qxIntersectPlanes(a, b, point, direction));
    EXPECT_EQ(point, QxVec3f());
    EXPECT_EQ(direction, QxVec3f());
}

TEST(HeadingMatrix, TurnsPlusYOntoTheDirection)
{
    const float east[2] = {1, 0};
    // The matrix is checked by where it sends the three axes: +Y goes to +X, +X to -Y, and Z
    // stays. That is a quarter turn clockwise seen from above, and the tolerance of 0 allows no
    // rounding.
    const QxMatrix4f m = qxMakeHeadingMatrix(east);
    expectNear(QxVec3f((m * QxVec4f(0, 1, 0, 1)).data()), QxVec3f(1, 0, 0), 0);
    expectNear(QxVec3f((m * QxVec4f(1, 0, 0, 1)).data()), QxVec3f(0, -1, 0), 0);
    expectNear(QxVec3f((m * QxVec4f(0, 0, 1, 1)).data()), QxVec3f(0, 0, 1), 0);
}

TEST(QuaternionPair, PutsTheStateOrientationBetweenSecondAndFirstAndAlwaysReportsAChange)
{
    QxCameraState state;
    state.mOrientation = QxQuatf::fromAxisAngle(QxVec3f(0, 0, 1), 0.7f);
    const QxQuatf before = state.mOrientation;
    QxEngine::QxQuaternionPair identityPair;
    // A pair that was given no rotations leaves the orientation as it was and still reports a
    // change, so the result does not tell whether the camera really turned.
    EXPECT_TRUE(identityPair.apply(state));
    EXPECT_TRUE(state.mOrientationChanged);
    EXPECT_FALSE(state.mPositionChanged);
    EXPECT_EQ(state.mOrientation, before);

    // The three rotations are about different axes and so do not commute; with a shared axis the
    // reversed product would be the same and the order would go unchecked.
    const QxQuatf first = QxQuatf::fromAxisAngle(QxVec3f(1, 0, 0), 0.3f);
    const QxQuatf second = QxQuatf::fromAxisAngle(QxVec3f(0, 1, 0), -1.1f);
    QxEngine::QxQuaternionPair pair;
    pair.setFirst(first);
    pair.setSecond(second);
    QxCameraState other;
    other.mOrientation = before;
    EXPECT_TRUE(pair.apply(other));
    EXPECT_EQ(other.mOrientation, second * before * first);
    EXPECT_FALSE(other.mOrientation == first * before * second) << "the order of the product matters here";
}

TEST(ScreenTransform, RotatedOrientationsSwapTheSizeAndTurnAQuarter)
{
    // A fresh transform already describes a 640 x 480 screen, but its scales are identities; the
    // factor for that aspect ratio appears only after set.
    QxScreenTransform initial;
    EXPECT_EQ(initial.mWidth, 640u);
    EXPECT_EQ(initial.mRotatedHeight, 480u);
    EXPECT_TRUE(initial.mRotation.isIdentity() && initial.mScale.isIdentity() &&
                initial.mScaleRotated.isIdentity());

    struct Case
    {
        unsigned orientation;
        bool landscape, rotated, odd;
        uint32_t rotatedWidth, rotatedHeight;
        float sine; // of the rotation angle
        float scaleX, scaleY, rotatedScaleX, rotatedScaleY;
    };
    // The longer side of the screen is scaled by shorter over longer, 480 / 640 = 0.75, and the
    // other side by 1. The rotated scale follows the swapped size, so for 480 x 640 the factor
    // moves to y. Orientation 5 is rotated without counting as landscape, and turns the opposite
    // way to 2 and 3.
    const Case cases[] = {
        {0, false, false, false, 640, 480, 0, 0.75f, 1, 0.75f, 1},
        {1, false, false, true, 640, 480, 0, 0.75f, 1, 0.75f, 1},
        {2, true, true, false, 480, 640, 1, 0.75f, 1, 1, 0.75f},
        {3, true, true, true, 480, 640, 1, 0.75f, 1, 1, 0.75f},
        {5, false, true, true, 480, 640, -1, 0.75f, 1, 1, 0.75f},
    };
    for (const Case& c : cases) {
        QxScreenTransform t;
        t.set(c.orientation, 640, 480);
        SCOPED_TRACE(c.orientation);
        EXPECT_EQ(t.mOrientation, c.orientation);
        EXPECT_EQ(t.mIsLandscapeLeftOrRight, c.landscape);
        EXPECT_EQ(t.mIsRotated, c.rotated);
        EXPECT_EQ(t.mIsOddOrientation, c.odd);
        EXPECT_EQ(t.mWidth, 640u);
        EXPECT_EQ(t.mHeight, 480u);
        EXPECT_EQ(t.mRotatedWidth, c.rotatedWidth);
        EXPECT_EQ(t.mRotatedHeight, c.rotatedHeight);
        // The angles are 0 or a quarter turn either way, so the cosine is 1 where the sine is 0,
        // and 0 otherwise.
        const float cosine = c.sine == 0 ? 1.0f : 0.0f;
        QxMatrix4f rotation;
        rotation[0] = rotation[5] = cosine;
        // Element 1 is the y part of the x axis, so a sine of 1 sends +x to -y.
        rotation[1] = -c.sine;
        rotation[4] = c.sine;
        expectNear(t.mRotation, rotation, 1e-6f);
        if (!c.rotated) {
            EXPECT_TRUE(t.mRotation.isIdentity());
        }
        expectNear(t.mScale, QxMatrix4f::scale(c.scaleX, c.scaleY, 1), 1e-6f);
        expectNear(t.mScaleRotated, QxMatrix4f::scale(c.rotatedScaleX, c.rotatedScaleY, 1), 1e-6f);
    }

    // Setting a rotated orientation back to portrait restores the identity rotation.
    QxScreenTransform t;
    t.set(2, 640, 480);
    // Now the height is the longer side, so y gets 100 / 200 = 0.5.
    t.set(0, 100, 200);
    EXPECT_TRUE(t.mRotation.isIdentity());
    expectNear(t.mScale, QxMatrix4f::scale(1, 0.5f, 1), 1e-6f);

    // With a size of 0 x 0 the ratio would be 0 / 0, which is NaN in floating point; the scales
    // must come out as numbers all the same.
    t.set(2, 0, 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_FALSE(std::isnan(t.mScale[i]) || std::isnan(t.mScaleRotated[i])) << "element " << i;
}
