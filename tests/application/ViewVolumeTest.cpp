// The viewer's view volume: the clip planes fitted to what a cull drew, and the camera's perspective.
#include "camera/QxCamera2.h"
#include "camera/QxViewVolume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using QxEngine::QxViewVolume;

// Near = max(0.9 x nearest, minimum near), far = min(1.1 x farthest, near x ratio); nothing drawn, or a far
// plane not beyond the near one, gives the largest range from the near plane.
TEST(ViewVolume, ClipPlanesFitWhatTheCullDrewWithinTheLimits)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        float minimumNear;
        float ratio;
        float nearest;
        float farthest;
        float nearPlane;
        float farPlane;
    };
    const Case cases[] = {
        {"nothing drawn", 0.5f, 100000.0f, inf, -inf, 0.5f, 50000.0f},
        {"a scene in the middle distance", 0.5f, 100000.0f, 10.0f, 100.0f, 9.0f, 110.0f},
        {"something closer than the minimum near", 0.5f, 100000.0f, 0.1f, 50.0f, 0.5f, 55.0f},
        {"a far end beyond the ratio", 0.5f, 1000.0f, 10.0f, 1e6f, 9.0f, 9000.0f},
        {"one depth", 2.0f, 100.0f, 10.0f, 10.0f, 9.0f, 11.0f},
        {"a far end in front of the near plane", 0.5f, 100.0f, 10.0f, 5.0f, 9.0f, 900.0f},
    };
    for (const Case& c : cases) {
        QxViewVolume volume;
        volume.setLimits(c.minimumNear, 100000.0f, c.ratio);
        float nearPlane = 0.0f;
        float farPlane = 0.0f;
        volume.fitClipPlanes(c.nearest, c.farthest, nearPlane, farPlane);
        EXPECT_FLOAT_EQ(nearPlane, c.nearPlane) << c.what;
        EXPECT_FLOAT_EQ(farPlane, c.farPlane) << c.what;
    }

    // The clip range keeps the maximum far distance and sets the ratio from the two distances.
    QxViewVolume volume;
    volume.setClipRange(2.0f, 500.0f);
    EXPECT_FLOAT_EQ(volume.getMinimumNear(), 2.0f);
    EXPECT_FLOAT_EQ(volume.getFarToNearRatio(), 250.0f);
    EXPECT_FLOAT_EQ(volume.getMaximumFar(), 100000.0f);
}

// Planes at 0 would make a degenerate projection; an empty window a meaningless aspect.
TEST(ViewVolume, ThePerspectiveReplacesPlanesAtZeroAndKeepsEmptyWindowsSquare)
{
    struct Case
    {
        const char* what;
        unsigned width;
        unsigned height;
        float nearDistance;
        float farDistance;
        float nearPlane;
        float farPlane;
        float aspect;
    };
    const Case cases[] = {
        {"plain", 400, 200, 1.0f, 300.0f, 1.0f, 300.0f, 2.0f},
        {"both at zero", 400, 200, 0.0f, 0.0f, 0.1f, 10.0f, 2.0f},
        {"near within 1e-6 of zero", 300, 300, 5e-7f, 300.0f, 0.1f, 300.0f, 1.0f},
        {"far within 1e-6 of zero", 300, 300, 1.0f, -5e-7f, 1.0f, 10.0f, 1.0f},
        {"no height", 400, 0, 1.0f, 300.0f, 1.0f, 300.0f, 1.0f},
    };
    for (const Case& c : cases) {
        QxViewVolume volume;
        volume.setWindowSize(c.width, c.height == 0 ? 100 : c.height);
        QxScreenTransform screen;
        screen.set(0, c.width, c.height);
        QxCamera2 camera(true);
        volume.applyTo(camera, screen, c.nearDistance, c.farDistance);
        const QxCamera2::Frustum& frustum = camera.getFrustum();
        EXPECT_FLOAT_EQ(frustum[QxCamera2::eNear], c.nearPlane) << c.what;
        EXPECT_FLOAT_EQ(frustum[QxCamera2::eFar], c.farPlane) << c.what;
        EXPECT_FLOAT_EQ(frustum[QxCamera2::eRight] / frustum[QxCamera2::eTop], c.aspect) << c.what;
        // The vertical field of view is the volume's.
        EXPECT_NEAR(2.0f * std::atan(frustum[QxCamera2::eTop] / frustum[QxCamera2::eNear]),
                    volume.getVerticalFov(), 1e-5f)
            << c.what;
    }
}
