/*
 * Checks camera projection, frustum values and view matrix against numbers worked out by hand. The
 * projection tests push eye-space points through a matrix with project() and compare the resulting
 * device coordinates, while the pose test changes one camera step by step and reads matrix
 * elements. Matrices are addressed as (row, column), with the translation in column 3.
 */
#include "camera/QxCamera2.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Normalised device coordinates of an eye-space point.
QxVec3f project(const QxMatrix4f& m, const QxVec3f& eye)
{
    // The point gets an implied w of 1, so column 3 is added unscaled. The result is divided by
    // clip w, so m must not map the point to w = 0; a perspective matrix does that for points with
    // eye z = 0.
    float clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = m(r, 0) * eye[0] + m(r, 1) * eye[1] + m(r, 2) * eye[2] + m(r, 3);
    return QxVec3f(clip[0] / clip[3], clip[1] / clip[3], clip[2] / clip[3]);
}

} // namespace

TEST(Camera, FarPlaneIsClampedToAMillionTimesNear)
{
    struct Case
    {
        float nearDistance;
        float farDistance;
        float expectedFar;
    };
    // With near 0.5 the limit is 0.5 * 1000000 = 500000: a far distance of 1e9 is cut to it, 100
    // passes through, and a value exactly on the limit stays as it is.
    const Case cases[] = {{0.5f, 1.0e9f, 500000.0f}, {0.5f, 100.0f, 100.0f}, {0.5f, 500000.0f, 500000.0f}};
    for (const Case& c : cases) {
        QxCamera2 camera(true);
        camera.setPerspective(45.0f, 1.5f, c.nearDistance, c.farDistance);
        EXPECT_EQ(camera.getFrustum()[QxCamera2::eFar], c.expectedFar) << "far " << c.farDistance;
        EXPECT_EQ(camera.getFrustum()[QxCamera2::eNear], c.nearDistance);
    }
}

TEST(Camera, ProjectionsMapTheFrustum)
{
    QxCamera2 camera(true);
    camera.setPerspective(60.0f, 2.0f, 0.5f, 200.0f);
    // Top is near * tan(half the vertical angle), here 0.5 * tan(30 degrees) = 0.2887, and right
    // is top times the aspect ratio, 0.5774. The edge ratio divides the near distance out again:
    // 0.5774 / 0.5 = 1.1547.
    const float t = camera.getFrustum()[QxCamera2::eTop];
    const float r = camera.getFrustum()[QxCamera2::eRight];
    EXPECT_FLOAT_EQ(r, 2.0f * t);
    EXPECT_FLOAT_EQ(t, 0.5f * std::tan(30.0f * float(M_PI) / 180.0f));
    EXPECT_FLOAT_EQ(camera.getEdgeRatios()[QxCamera2::eRightRatio], r / 0.5f);

    struct Case
    {
        const char* name;
        QxVec3f eye;
        QxVec3f minusOneToOne;
        float zeroToOneDepth;
    };
    const Case cases[] = {
        {"near plane, top right corner", QxVec3f(r, t, -0.5f), QxVec3f(1, 1, -1), 0.0f},
        {"far plane, centre", QxVec3f(0, 0, -200.0f), QxVec3f(0, 0, 1), 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QxVec3f ndc = project(camera.getProjectionMatrix(), c.eye);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(ndc[i], c.minusOneToOne[i], 1e-4f);
        EXPECT_NEAR(project(camera.getZeroToOneProjectionMatrix(), c.eye)[2], c.zeroToOneDepth, 1e-4f);
    }
    // A new perspective reaches the lazily rebuilt zero-to-one projection too.
    camera.setPerspective(60.0f, 2.0f, 1.0f, 50.0f);
    // The loop above has already built this matrix for the range 0.5 to 200. If that one were
    // still returned, the depth at -50 would be about 0.9925, well outside the tolerance.
    EXPECT_NEAR(project(camera.getZeroToOneProjectionMatrix(), QxVec3f(0, 0, -50.0f))[2], 1.0f, 1e-4f);
}

TEST(Camera, FixedDepthProjectionIgnoresNearAndFar)
{
    QxCamera2 a(true), b(true), orthographic(false);
    a.setPerspective(50.0f, 1.25f, 0.1f, 1000.0f);
    b.setPerspective(50.0f, 1.25f, 7.0f, 30.0f);
    orthographic.setPerspective(50.0f, 1.25f, 2.0f, 10.0f);
    const QxMatrix4f& fixed = a.getFixedDepthProjectionMatrix();
    // The relative part of the tolerance suits large elements; the added 1e-7 leaves some room
    // where the expected element is zero.
    for (const QxMatrix4f* other :
         {&b.getFixedDepthProjectionMatrix(), &orthographic.getFixedDepthProjectionMatrix()})
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(fixed[i], (*other)[i], 1e-6f * std::fabs(fixed[i]) + 1e-7f) << "element " << i;
    // Same field of view as the camera's own projection; the depth row maps 0.1 .. 1 + sqrt(3) to -1 .. 1.
    EXPECT_NEAR(fixed(0, 0), a.getProjectionMatrix()(0, 0), 1e-5f);
    EXPECT_NEAR(fixed(1, 1), a.getProjectionMatrix()(1, 1), 1e-5f);
    EXPECT_NEAR(project(fixed, QxVec3f(0, 0, -0.1f))[2], -1.0f, 1e-5f);
    EXPECT_NEAR(project(fixed, QxVec3f(0, 0, -1.0f - std::sqrt(3.0f)))[2], 1.0f, 1e-5f);
}

TEST(Camera, ViewFollowsPoseChanges)
{
    QxCamera2 camera(true);
    // The default camera looks down -z with y up: its view matrix is the identity.
    EXPECT_EQ(camera.getViewMatrix(), QxMatrix4f());
    // This is a 90 degree turn about x, since sin(45 degrees) = cos(45 degrees) = 0.7071. The
    // orientation is therefore not the identity quaternion even though the view matrix is the
    // identity.
    const QxQuatf q = camera.getOrientation();
    EXPECT_NEAR(q.x(), 0.7071068f, 1e-6f);
    EXPECT_NEAR(q.y(), 0.0f, 1e-6f);
    EXPECT_NEAR(q.z(), 0.0f, 1e-6f);
    EXPECT_NEAR(q.w(), 0.7071068f, 1e-6f);

    // Clearing the flag first makes the next two checks see only the call before each: a new
    // perspective leaves it down, a new position raises it.
    camera.setChanged(false);
    camera.setPerspective(45.0f, 1.0f, 1.0f, 10.0f);
    EXPECT_FALSE(camera.hasChanged());

    camera.setPosition(QxVec3f(10, 20, 30));
    EXPECT_TRUE(camera.hasChanged());
    const QxMatrix4f& view = camera.getViewMatrix();
    EXPECT_EQ(view(0, 3), -10.0f);
    EXPECT_EQ(view(1, 3), -20.0f);
    EXPECT_EQ(view(2, 3), -30.0f);
    QxMatrix4f withoutTranslation = view;
    withoutTranslation(0, 3) = withoutTranslation(1, 3) = withoutTranslation(2, 3) = 0.0f;
    EXPECT_EQ(camera.getViewRotationMatrix(), withoutTranslation);

    // Looking down +x with z up, axes stored as given (not normalised).
    camera.setOrientation(QxVec3f(2, 0, 0), QxVec3f(0, 0, 1), QxVec3f(0, -1, 0));
    // The rows hold right, up and minus forward, so forward (2, 0, 0) gives -2 at (2, 0). The
    // position (10, 20, 30) is still set, and each translation is minus the row times the
    // position: row 2 gives -(-2 * 10) = 20 and row 0 gives -(-1 * 20) = 20.
    const QxMatrix4f& turned = camera.getViewMatrix();
    EXPECT_EQ(turned(2, 0), -2.0f);
    EXPECT_EQ(turned(2, 3), 20.0f);
    EXPECT_EQ(turned(1, 2), 1.0f);
    EXPECT_EQ(turned(0, 1), -1.0f);
    EXPECT_EQ(turned(0, 3), 20.0f);
}
