/*
 * Checks which bounds a cull frustum accepts and how an accepted bound narrows the mask of planes
 * still to be tested. contains() both answers and clears mask bits, so its result depends on
 * earlier calls unless the mask is saved and restored around them.
 */
#include "bounds/QxBoundingBox.h"
#include "bounds/QxBoundingSphere.h"
#include "bounds/QxCullFrustum.h"
#include "camera/QxCamera2.h"

#include <gtest/gtest.h>

#include <functional>

// The default camera at the origin looks down -z; a 90 degree square frustum from 1 to 100 makes the side
// planes |x| = -z and |y| = -z.
TEST(CullFrustum, ClassifiesBoundsAndSwitchesOffPlanesTheyAreInside)
{
    QxCamera2 camera(true);
    camera.setPerspective(90.0f, 1.0f, 1.0f, 100.0f);

    struct Case
    {
        const char* name;
        QxRefPtr<QxBound> bound;
        bool inside;
        // Planes 0-5 still to test below the bound (bits above 5 stay set).
        uint32_t planesLeft;
    };
    QxBoundingSphere infinite;
    infinite.makeInfinite();
    // In the mask, bit 0 is the near plane, bit 1 the far plane and bit 5 the right one. The
    // sphere of radius 20 at z = -10 is 9 from the near plane and about 7.07 from each side plane,
    // so it crosses those five; the far plane is 90 away, which clears bit 1 and leaves 0x3D.
    const Case cases[] = {
        {"fully inside", new QxBoundingSphere(QxVec3f(0, 0, -10), 1), true, 0x00},
        {"crossing the near plane", new QxBoundingSphere(QxVec3f(0, 0, -1), 0.5f), true, 0x01},
        {"crossing the right plane", new QxBoundingBox(QxVec3f(10, 0, -10), QxVec3f(1, 1, 1)), true, 0x20},
        {"crossing every side plane", new QxBoundingSphere(QxVec3f(0, 0, -10), 20), true, 0x3D},
        {"behind the camera", new QxBoundingSphere(QxVec3f(0, 0, 10), 1), false, 0x00},
        {"beyond the far plane", new QxBoundingBox(QxVec3f(0, 0, -120), QxVec3f(5, 5, 5)), false, 0x00},
        {"right of the frustum", new QxBoundingSphere(QxVec3f(30, 0, -10), 1), false, 0x00},
        {"below the frustum", new QxBoundingSphere(QxVec3f(0, -30, -10), 1), false, 0x00},
        {"empty", new QxBoundingSphere, false, 0x3F},
        {"infinite", infinite.clone(), true, 0x3F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new frustum, because contains() leaves bits cleared that would weaken
        // the next test.
        QxCullFrustum frustum;
        frustum.setFromCamera(camera);
        EXPECT_EQ(frustum.contains(*c.bound), c.inside);
        if (c.inside) {
            EXPECT_EQ(frustum.mActiveMask & 0x3Fu, c.planesLeft);
        }
        EXPECT_EQ(frustum.mActiveMask & ~0x3Fu, ~0x3Fu);
    }
}

TEST(CullFrustum, MasksNestAndSwitchOffTests)
{
    QxCamera2 camera(true);
    camera.setPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    // From z = 50 the frustum spans z = 49 down to -50, so the parent at 40 is inside every plane
    // and the sphere at 60 is behind the camera.
    camera.setPosition(QxVec3f(0, 0, 50));
    QxCullFrustum frustum;
    frustum.setFromCamera(camera);

    const QxBoundingSphere parent(QxVec3f(0, 0, 40), 0.5f);
    const QxBoundingSphere outside(QxVec3f(0, 0, 60), 0.5f);
    // The mask must be pushed before contains() clears bits, so that popMask() brings back the
    // full set for siblings.
    frustum.pushMask();
    ASSERT_TRUE(frustum.contains(parent));
    EXPECT_EQ(frustum.mActiveMask & 0x3Fu, 0u);
    // Below a node inside every plane, nothing is tested any more.
    EXPECT_TRUE(frustum.contains(outside));
    frustum.popMask();
    EXPECT_EQ(frustum.mActiveMask, QxCullFrustum::mscAllPlanes);
    EXPECT_FALSE(frustum.contains(outside));

    frustum.setMask(0);
    EXPECT_TRUE(frustum.contains(outside));
    // An empty bound is refused even when no plane is left to test.
    EXPECT_FALSE(frustum.contains(QxBoundingBox()));
}
