// The camera block mirrors clip-space y (Vulkan's y runs down), whatever the projection: an off-centre one
// too, where mirroring the eye-space y instead would move the picture out of the clip volume.

#include "VkTestSupport.h"

#include "camera/QxCamera2.h"
#include "foundation/QxMatrix.h"

#include <cmath>
#include <cstring>

namespace {

class VkCameraBlock : public vktest::ContextFixture
{
};

TEST_F(VkCameraBlock, ClipSpaceYIsMirroredForCentredAndOffCentreProjections)
{
    QxVkContext* context = makeContext(32, 32);
    if (!context)
        QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "the Vulkan loader lists none");
    struct Case
    {
        const char* what;
        bool perspective;
        float frustum[6]; // near, far, bottom, top, left, right
        QxVec3f point;    // in view space
    };
    const Case cases[] = {
        {"an orthographic view of 0 to 128 across", false, {-10, 10, 0, 128, 0, 128}, QxVec3f(32, 96, 0)},
        {"a centred perspective", true, {1, 100, -1, 1, -1.5f, 1.5f}, QxVec3f(0.5f, 0.25f, -10)},
        {"an off-centre perspective", true, {1, 100, 0, 2, -1, 1}, QxVec3f(0.2f, 1.5f, -5)},
    };
    ASSERT_TRUE(context->acquireNextFrame());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QxCamera2 camera(c.perspective);
        camera.setFrustum(c.frustum[0], c.frustum[1], c.frustum[2], c.frustum[3], c.frustum[4], c.frustum[5]);
        context->updateCameraUbos(camera);
        float block[16];
        std::memcpy(block,
                    context->getCameraBlock(QxVkContext::eSceneCamera, context->getFrameData().mInFlightFrame),
                    sizeof block);
        const float* engine = camera.getZeroToOneProjectionMatrix().data();
        // Column-major: clip = M x (x, y, z, 1).
        const auto clip = [&c](const float* m, int row) {
            return m[row] * c.point[0] + m[4 + row] * c.point[1] + m[8 + row] * c.point[2] + m[12 + row];
        };
        EXPECT_FLOAT_EQ(clip(block, 0), clip(engine, 0));
        EXPECT_FLOAT_EQ(clip(block, 1), -clip(engine, 1));
        EXPECT_FLOAT_EQ(clip(block, 2), clip(engine, 2));
        EXPECT_FLOAT_EQ(clip(block, 3), clip(engine, 3));
        // Inside the view volume in the engine's clip space, so in Vulkan's.
        EXPECT_LE(std::abs(clip(block, 1)), clip(block, 3));
    }
    // The frame was acquired and never submitted: the context goes before its fence is waited for.
    mContext.reset();
}

} // namespace
