/*
 * Checks quaternions built from a matrix, from an axis and angle, or from a direction with an up
 * vector, and the interpolation between two of them. Results are compared within 1e-6 with
 * written-out numbers or with the same rotation built another way. Components are listed as x, y,
 * z, w, and the identity has w = 1.
 */
#include "foundation/QxMatrix.h"
#include "foundation/QxQuaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Compares component by component, so q and -q count as different although they stand for the same
// rotation. The expected values therefore fix the sign too.
void expectQuat(const QxQuatf& q, float x, float y, float z, float w, const char* what)
{
    EXPECT_NEAR(q.x(), x, 1e-6f) << what;
    EXPECT_NEAR(q.y(), y, 1e-6f) << what;
    EXPECT_NEAR(q.z(), z, 1e-6f) << what;
    EXPECT_NEAR(q.w(), w, 1e-6f) << what;
}

} // namespace

// The half turns have a trace of -1, which makes w zero, so a formula dividing by w cannot serve
// them and the largest diagonal element has to pick the divisor. The quarter turn has trace 1: w =
// sqrt(1 + 1) / 2 = 0.7071 and z = 2 / (4 * 0.7071) = 0.7071.
TEST(Quaternion, FromA3x3MatrixTakesTheBranchOfTheLargestDiagonal)
{
    const float h = std::sqrt(0.5f);
    struct Case
    {
        const char* what;
        float e[9];
        QxQuatf expected;
    };
    const Case cases[] = {
        {"identity: positive trace", {1, 0, 0, 0, 1, 0, 0, 0, 1}, QxQuatf(0, 0, 0, 1)},
        {"a half turn about z: second branch, z largest", {-1, 0, 0, 0, -1, 0, 0, 0, 1}, QxQuatf(0, 0, 1, 0)},
        {"a half turn about x", {1, 0, 0, 0, -1, 0, 0, 0, -1}, QxQuatf(1, 0, 0, 0)},
        {"a half turn about y", {-1, 0, 0, 0, 1, 0, 0, 0, -1}, QxQuatf(0, 1, 0, 0)},
        // e(1,0) - e(0,1) = 2 gives z = +sqrt(1/2): the storage is read row by row.
        {"a quarter turn about z", {0, -1, 0, 1, 0, 0, 0, 0, 1}, QxQuatf(0, 0, h, h)},
    };
    for (const Case& c : cases) {
        const QxMatrix3f m(c.e);
        const QxQuatf q = QxQuatf::fromMatrix(m);
        expectQuat(q, c.expected.x(), c.expected.y(), c.expected.z(), c.expected.w(), c.what);
    }
}

TEST(Quaternion, SlerpTurnsAlongTheShorterArcAndClampsItsParameter)
{
    const float pi = std::numbers::pi_v<float>;
    const QxQuatf identity;
    const QxQuatf quarter = QxQuatf::fromAxisAngle(QxVec3f(0, 0, 1), pi / 2);
    // Half of the quarter turn: z = sin(pi / 8) = 0.3827 and w = cos(pi / 8) = 0.9239.
    const QxQuatf eighth = QxQuatf::fromAxisAngle(QxVec3f(0, 0, 1), pi / 4);
    const QxQuatf negatedQuarter(-quarter.x(), -quarter.y(), -quarter.z(), -quarter.w());

    expectQuat(identity.slerp(0.5f, quarter), eighth.x(), eighth.y(), eighth.z(), eighth.w(), "half way");
    // The dot product with the identity is -0.7071 here. Without flipping one side, half way would
    // lie on the long arc at z = -0.9239, w = 0.3827, a turn of -135 degrees instead of 45.
    expectQuat(identity.slerp(0.5f, negatedQuarter), eighth.x(), eighth.y(), eighth.z(), eighth.w(),
               "the same rotation written negated takes the same arc");
    expectQuat(identity.slerp(-1.0f, quarter), 0, 0, 0, 1, "below 0 is the start");
    expectQuat(identity.slerp(3.0f, quarter), quarter.x(), quarter.y(), quarter.z(), quarter.w(),
               "above 1 is the end");
    // The angle between the two is 0, so weights divided by its sine would be 0 / 0.
    const QxQuatf same = quarter.slerp(0.3f, quarter);
    expectQuat(same, quarter.x(), quarter.y(), quarter.z(), quarter.w(), "with itself");
}

TEST(Quaternion, LookRotationFacesTheDirectionWithTheUpAcrossIt)
{
    const float h = std::sqrt(0.5f);
    struct Case
    {
        const char* what;
        QxVec3f direction;
        // Neither vector has to be of unit length. The side is up x direction and the top is
        // direction x side, normalized: when climbing, (0, 0, 1) x (1, 0, 1) gives +y, and (h, 0,
        // h) x (0, 1, 0) gives (-h, 0, h).
        QxVec3f up;
        // The columns of the rotation's matrix: side, up across the direction, direction.
        QxVec3f side;
        QxVec3f top;
        QxVec3f forward;
    };
    const Case cases[] = {
        {"along +x, +z up", {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {"along +y, +z up", {0, 2, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {"up, with -x as up", {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
        {"climbing at 45 degrees: the up leans back", {1, 0, 1}, {0, 0, 1}, {0, 1, 0}, {-h, 0, h}, {h, 0, h}},
        {"an up that is not square to the direction keeps its part across it",
         {1, 0, 0},
         {3, 0, 3},
         {0, 1, 0},
         {0, 0, 1},
         {1, 0, 0}},
    };
    for (const Case& c : cases) {
        const QxQuatf q = QxQuatf::lookRotation(c.direction, c.up);
        EXPECT_NEAR(q.length(), 1.0f, 1e-6f) << c.what;
        const QxMatrix3f m(q);
        for (int row = 0; row < 3; ++row) {
            EXPECT_NEAR(m(row, 0), c.side[row], 1e-6f) << c.what << " side " << row;
            EXPECT_NEAR(m(row, 1), c.top[row], 1e-6f) << c.what << " up " << row;
            EXPECT_NEAR(m(row, 2), c.forward[row], 1e-6f) << c.what << " direction " << row;
        }
        // conjugate * (0, 1, 0, 0) * q gives the up back.
        const QxVec3f top = q.transformVector(QxVec3f(0, 1, 0));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(top[i], c.top[i], 1e-6f) << c.what << " carried y " << i;
    }
}

TEST(Quaternion, LookRotationWithoutAUsableUpStillGivesARotationOntoTheDirection)
{
    // A parallel, an opposite and a zero up all have a zero cross product with the direction, so
    // none of them yields a side.
    for (const QxVec3f& up : {QxVec3f(0, 0, 1), QxVec3f(0, 0, -2), QxVec3f()}) {
        const QxQuatf q = QxQuatf::lookRotation(QxVec3f(0, 0, 3), up);
        EXPECT_NEAR(q.length(), 1.0f, 1e-6f);
        const QxVec3f forward = q.transformVector(QxVec3f(0, 0, 1));
        // The roll about the direction is left open. One component is enough, since a unit vector
        // with z near 1 has almost nothing left for x and y.
        EXPECT_NEAR(forward[2], 1.0f, 1e-6f);
    }
    EXPECT_TRUE(QxQuatf::lookRotation(QxVec3f(), QxVec3f(0, 0, 1)).isIdentity());
}
