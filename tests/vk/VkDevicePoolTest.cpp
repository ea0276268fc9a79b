// The instance and device offscreen renderers without validation share across renderers (QxVkDevicePool):
// a renderer made after another one has gone draws on the same device, one made while another lives gets its
// own, and a validated renderer always has a device of its own.
#include "VkTestRenderer.h"
#include "camera/QxCamera2.h"
#include "platform/views/View.h"
#include "renderer/vkdevice/QxVkDevicePool.h"
#include "renderer/vulkan/QxVkRenderer.h"
#include "support/RequiredDevices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

class VkDevicePoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!vktest::hasVulkanDevice())
            QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "the Vulkan loader lists none");
        mView.setContentScaleFactor(1.0);
        QxVkDevicePool::clear();
    }
    void TearDown() override { QxVkDevicePool::clear(); }

    // An offscreen renderer with the product's settings otherwise (no validation).
    std::unique_ptr<QxVkRenderer> shared()
    {
        QxVkContextSettings settings;
        settings.mSurface = QxVkContextSettings::eSurfaceOffscreen;
        return std::make_unique<QxVkRenderer>(&mView, nullptr, settings);
    }

    // Whether a frame of the renderer is its clear colour.
    ::testing::AssertionResult drawsItsClearColour(QxVkRenderer& renderer, const float rgba[4])
    {
        renderer.setClearColor(rgba);
        renderer.startFrame(&mCamera);
        if (!renderer.isRecording())
            return ::testing::AssertionFailure() << "no frame";
        renderer.endFrame();
        std::vector<unsigned char> pixels;
        int width = 0, height = 0;
        if (!renderer.readLastFrame(pixels, width, height) || pixels.empty())
            return ::testing::AssertionFailure() << "no picture";
        for (size_t i = 0; i + 4 <= pixels.size(); i += 4)
            for (int c = 0; c < 4; ++c)
                if (std::abs(int(pixels[i + c]) - int(std::lround(rgba[c] * 255))) > 1)
                    return ::testing::AssertionFailure() << "pixel " << i / 4 << " is not the clear colour";
        return ::testing::AssertionSuccess();
    }

    platform::View mView{platform::Rect{{0, 0}, {32, 24}}};
    QxCamera2 mCamera{true};
};

TEST_F(VkDevicePoolTest, ARendererAfterAnotherDrawsOnItsDevice)
{
    const float red[4] = {1, 0, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    std::unique_ptr<QxVkRenderer> first = shared();
    ASSERT_TRUE(first->getContext().isValid());
    EXPECT_TRUE(first->getContext().isDeviceShared());
    const VkDevice device = first->getContext().getDevice();
    EXPECT_TRUE(drawsItsClearColour(*first, red));
    first.reset();
    EXPECT_TRUE(QxVkDevicePool::hasIdleDevice());

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("renderer " + std::to_string(i + 2));
        std::unique_ptr<QxVkRenderer> next = shared();
        ASSERT_TRUE(next->getContext().isValid());
        EXPECT_EQ(next->getContext().getDevice(), device);
        EXPECT_FALSE(QxVkDevicePool::hasIdleDevice());
        EXPECT_TRUE(drawsItsClearColour(*next, i % 2 ? red : blue));
    }
}

TEST_F(VkDevicePoolTest, RenderersAliveTogetherHaveTheirOwnDevicesAndOneIsKept)
{
    const float green[4] = {0, 1, 0, 1};
    std::unique_ptr<QxVkRenderer> first = shared();
    std::unique_ptr<QxVkRenderer> second = shared();
    ASSERT_TRUE(first->getContext().isValid());
    ASSERT_TRUE(second->getContext().isValid());
    EXPECT_NE(first->getContext().getDevice(), second->getContext().getDevice());
    EXPECT_TRUE(drawsItsClearColour(*first, green));
    EXPECT_TRUE(drawsItsClearColour(*second, green));
    const VkDevice kept = first->getContext().getDevice();
    first.reset();
    second.reset();
    ASSERT_TRUE(QxVkDevicePool::hasIdleDevice());
    std::unique_ptr<QxVkRenderer> third = shared();
    EXPECT_EQ(third->getContext().getDevice(), kept);
    EXPECT_TRUE(drawsItsClearColour(*third, green));
}

// A validated renderer's device is its own (the layer reports at its destruction what was left on it): it
// neither takes the kept device nor gives its own to the pool.
TEST_F(VkDevicePoolTest, AValidatedRendererKeepsItsDeviceToItself)
{
    shared().reset();
    ASSERT_TRUE(QxVkDevicePool::hasIdleDevice());
    {
        VkTestRenderer validated(QxVkContextSettings::eSurfaceOffscreen, &mView);
        ASSERT_TRUE(validated.getContext().isValid());
        EXPECT_FALSE(validated.getContext().isDeviceShared());
        EXPECT_TRUE(QxVkDevicePool::hasIdleDevice());
        const float white[4] = {1, 1, 1, 1};
        EXPECT_TRUE(drawsItsClearColour(validated, white));
        validated.cleanup();
        EXPECT_TRUE(validated.errors().empty()) << validated.firstError();
    }
    QxVkDevicePool::clear();
    VkTestRenderer alone(QxVkContextSettings::eSurfaceOffscreen, &mView);
    alone.cleanup();
    EXPECT_FALSE(QxVkDevicePool::hasIdleDevice());
}
