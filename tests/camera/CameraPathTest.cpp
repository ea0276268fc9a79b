#include "camera/QxCameraPath.h"
#include "camera/QxCameraPose.h"
#include "camera/QxInterpolationStep.h"
#include "foundation/QxMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void expectVec(const QxVec3f& actual, const QxVec3f& expected, const char* what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " axis " << i;
}

// Row r of R(q), the rotation of the quaternion acting on column vectors.
QxVec3f rotationRow(const QxQuatf& q, int r)
{
    // The matrix constructor stores R(q) transposed: row r of R(q) is stored at 4r .. 4r + 2.
    const QxMatrix4f m(q);
    return QxVec3f(m[4 * r], m[4 * r + 1], m[4 * r + 2]);
}

// From (0, 0, 0) looking along +x, to (10, 0, 0) looking along +y, z up, over two seconds from t = 1.
QxCameraPath samplePath()
{
    QxCameraPath path;
    path.set(QxVec3f(0, 0, 0), QxVec3f(10, 0, 0), QxVec3f(1, 0, 0), QxVec3f(0, 1, 0), 1.0, 2.0, QxVec3f(0, 0, 1),
             QxVec3f(0, 0, 1));
    return path;
}

} // namespace

TEST(CameraPath, TheParameterRunsLinearlyAndIsClamped)
{
    const QxCameraPath path = samplePath();
    struct Case
    {
        double time;
        double parameter;
        bool finished;
    };
    const Case cases[] = {
        {0.0, 0.0, false}, {1.0, 0.0, false}, {1.0 + 2.0 * 0.0000005, 0.0, false},
        {2.0, 0.5, false}, {3.0, 1.0, false}, {3.5, 1.0, true},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(path.getParameter(c.time), c.parameter) << c.time;
        EXPECT_EQ(path.isFinished(c.time), c.finished) << c.time;
    }
    expectVec(path.getPosition(2.0), QxVec3f(5, 0, 0), "half way");
    expectVec(path.getPosition(2.5) + path.getReversePosition(2.5), QxVec3f(10, 0, 0), "forward plus reverse");

    QxCameraPath instant = samplePath();
    instant.mDuration = 0.0;
    EXPECT_EQ(instant.getParameter(1.0), 0.0) << "a zero duration at its start";
    EXPECT_TRUE(instant.isFinished(1.1));
}

TEST(CameraPath, OrientationsLookAlongTheDirectionsWithTheUpAxisUp)
{
    const QxCameraPath path = samplePath();
    struct Case
    {
        const char* what;
        QxQuatf orientation;
        QxVec3f side;
        QxVec3f up;
        QxVec3f direction;
    };
    const Case cases[] = {
        {"start", path.getOrientation(1.0), {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {"end", path.getOrientation(3.0), {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {"half way: turned by 45 degrees",
         path.getOrientation(2.0),
         {-std::sqrt(0.5f), std::sqrt(0.5f), 0},
         {0, 0, 1},
         {std::sqrt(0.5f), std::sqrt(0.5f), 0}},
        {"reverse start is the end", path.getReverseOrientation(1.0), {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.orientation.length(), 1.0f, 1e-6f) << c.what;
        expectVec(rotationRow(c.orientation, 0), c.side, c.what);
        expectVec(rotationRow(c.orientation, 1), c.up, c.what);
        expectVec(rotationRow(c.orientation, 2), c.direction, c.what);
    }
}

TEST(InterpolationStep, PutsThePoseOnThePathAndReportsOnlyRealMoves)
{
    QxInterpolationStep step;
    step.mPath = samplePath();
    QxCameraPose pose;
    step.mTime = 2.0;
    EXPECT_TRUE(step.apply(pose));
    EXPECT_TRUE(pose.mPositionChanged);
    EXPECT_TRUE(pose.mOrientationChanged);
    expectVec(pose.mPosition, QxVec3f(5, 0, 0), "half way");

    EXPECT_FALSE(step.apply(pose)) << "the same time again moves nothing";
    step.mTime = 2.1;
    EXPECT_TRUE(step.apply(pose));

    // A pose already at the end, with its flags clear, only gets its flags set.
    QxCameraPose atEnd;
    atEnd.mPosition = QxVec3f(10, 0, 0);
    atEnd.mOrientation = QxInterpolationStep::poseOrientation(step.mPath.mEndOrientation);
    step.mTime = 5.0;
    EXPECT_FALSE(step.apply(atEnd));
    EXPECT_TRUE(atEnd.mPositionChanged);
    EXPECT_TRUE(atEnd.mOrientationChanged);
}

// What a flight ends with, as the camera reads a pose (direction in column 1, up in column 2 of the
// rotation): the path's direction and the part of its up across it, for level, tilted and vertical views.
TEST(InterpolationStep, PoseOrientationsLookAlongThePathsDirectionWithItsUp)
{
    struct Case
    {
        const char* what;
        QxVec3f direction;
        QxVec3f up;
    };
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {"level, north", {0, 1, 0}, {0, 0, 1}},
        {"level, east", {1, 0, 0}, {0, 0, 1}},
        {"down at 45 degrees", {0, h, -h}, {0, h, h}},
        {"straight down, north up", {0, 0, -1}, {0, 1, 0}},
        {"straight down, east up", {0, 0, -1}, {1, 0, 0}},
        {"straight up, south up", {0, 0, 1}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        const QxQuatf q = QxInterpolationStep::poseOrientation(QxCameraPath::orientationOf(c.direction, c.up));
        const QxMatrix4f rotation(q);
        expectVec(QxVec3f(rotation(0, 1), rotation(1, 1), rotation(2, 1)), c.direction, c.what);
        expectVec(QxVec3f(rotation(0, 2), rotation(1, 2), rotation(2, 2)), c.up, c.what);
    }
}
