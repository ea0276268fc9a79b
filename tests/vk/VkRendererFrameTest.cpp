#include "VkRendererTestSupport.h"
#include "renderer/vulkan/QxVkModelBlockRing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Whether every pixel of the picture is `rgba` (0 to 255) within one step.
::testing::AssertionResult allPixelsAre(const std::vector<unsigned char>& pixels, const int rgba[4])
{
    for (size_t i = 0; i + 4 <= pixels.size(); i += 4)
        for (int c = 0; c < 4; ++c)
            if (std::abs(int(pixels[i + c]) - rgba[c]) > 1)
                return ::testing::AssertionFailure() << "pixel " << i / 4 << " channel " << c << " is "
                                                     << int(pixels[i + c]) << ", not " << rgba[c];
    return ::testing::AssertionSuccess();
}

} // namespace

using VkRendererFrame = VkRendererTest;

// A frame without draws still records, submits and presents, and its picture is the renderer's clear colour
// (the background colour the viewer configures), whatever colour the previous frame had.
TEST_F(VkRendererFrame, AFrameWithoutDrawsClearsToTheClearColour)
{
    const struct
    {
        float mColour[4];
        int mExpected[4];
    } cases[] = {
        {{0.2f, 0.4f, 0.6f, 1.0f}, {51, 102, 153, 255}},
        {{1.0f, 0.0f, 0.5f, 1.0f}, {255, 0, 128, 255}},
        {{0.0f, 0.0f, 0.0f, 0.0f}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        mRenderer->setClearColor(c.mColour);
        frame();
        std::vector<unsigned char> pixels;
        uint32_t width = 0;
        uint32_t height = 0;
        ASSERT_TRUE(mRenderer->getContext().readLastFrame(pixels, width, height));
        EXPECT_EQ(width, uint32_t(mscWidth));
        EXPECT_EQ(height, uint32_t(mscHeight));
        EXPECT_TRUE(allPixelsAre(pixels, c.mExpected));
    }
}

// A resize keeps frames coming: after the view changes size (and the viewer sets the viewport) the next frame
// rebuilds the swapchain at the new size; a view of no size gives no frame (and nothing is recorded), and
// frames resume when it has a size again. A rebuild that changes the number of frame slots resizes the
// per-slot model blocks with them.
TEST_F(VkRendererFrame, AResizeKeepsFramesComing)
{
    const float colour[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const int expected[4] = {0, 255, 0, 255};
    mRenderer->setClearColor(colour);
    const struct
    {
        double mWidth;
        double mHeight;
        uint32_t mMinImages;
        bool mFrames;
    } cases[] = {
        {100, 80, 2, true}, {100, 80, 4, true}, {0, 80, 4, false}, {32, 16, 1, true}, {64, 48, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.mWidth)) + " x " + std::to_string(int(c.mHeight)) + ", at least " +
                     std::to_string(c.mMinImages) + " images");
        mView->setBounds(platform::Rect{{0, 0}, {c.mWidth, c.mHeight}});
        mRenderer->getContext().setOffscreenMinImageCount(c.mMinImages);
        mRenderer->setViewport(0, 0, int(c.mWidth), int(c.mHeight));
        for (int i = 0; i < 4; ++i) {
            frame();
            EXPECT_EQ(mRenderer->getContext().getFrameData().mInFlightFrame != UINT32_MAX, c.mFrames);
        }
        if (!c.mFrames)
            continue;
        EXPECT_EQ(mRenderer->getModelBlocks().getSlotCount(), slotCount());
        std::vector<unsigned char> pixels;
        uint32_t width = 0;
        uint32_t height = 0;
        ASSERT_TRUE(mRenderer->getContext().readLastFrame(pixels, width, height));
        EXPECT_EQ(width, uint32_t(c.mWidth));
        EXPECT_EQ(height, uint32_t(c.mHeight));
        EXPECT_TRUE(allPixelsAre(pixels, expected));
    }
}

// Without a device (a window surface asked for where there is no display) frames, creations and releases do
// nothing harmful.
TEST(VkRendererWithoutDevice, FramesAndObjectsAreHarmless)
{
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        GTEST_SKIP() << "a display exists";
    testing::internal::CaptureStderr();
    VkTestRenderer renderer(QxVkContextSettings::eSurfaceXcb);
    ASSERT_FALSE(renderer.getContext().isValid());
    QxCamera2 camera(true);
    for (int i = 0; i < 3; ++i) {
        renderer.startFrame(&camera);
        EXPECT_FALSE(renderer.isRecording());
        renderer.drawGeometry(nullptr);
        renderer.endFrame();
    }
    renderer.cleanup();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(renderer.errors().empty()) << renderer.firstError();
}

// Every draw gets a block of its own in its slot, at offsets the device accepts as dynamic offsets. A frame
// that asks for more than its slot holds gets every block: the full buffer is retired (kept until the slot
// comes round, when it goes) and the slot draws on from a larger one; each slot holds the whole demand from
// its next frame on, without retiring anything.
TEST_F(VkRendererFrame, ModelBlocksAreOnePerDrawAndGrowWithinTheFrame)
{
    QxVkContext& context = mRenderer->getContext();
    QxVkModelBlockRing& ring = mRenderer->getModelBlocks();
    ASSERT_EQ(ring.getSlotCount(), slotCount());
    VkPhysicalDeviceProperties properties{};
    vkGetPhysicalDeviceProperties(context.getPhysicalDevice(), &properties);
    EXPECT_EQ(ring.getStride() % properties.limits.minUniformBufferOffsetAlignment, 0u);
    EXPECT_GE(ring.getStride(), VkDeviceSize(QxVkModelBlockRing::mscBlockSize));

    const uint32_t capacity = ring.getCapacity(0);
    const uint32_t wanted = capacity + 5;
    std::set<std::pair<VkBuffer, uint32_t>> blocks;
    uint32_t grownSlot = 0;
    frame([&] {
        grownSlot = slot();
        for (uint32_t i = 0; i < wanted; ++i) {
            uint32_t offset = 0;
            void* mapped = nullptr;
            ASSERT_TRUE(ring.allocate(context, slot(), offset, mapped)) << "block " << i;
            blocks.insert({ring.getBuffer(slot()), offset});
            EXPECT_NE(mapped, nullptr);
            EXPECT_LE(offset + QxVkModelBlockRing::mscBlockSize, ring.getStride() * ring.getCapacity(slot()));
        }
        EXPECT_EQ(ring.getRetiredCount(slot()), 1u);
    });
    EXPECT_EQ(blocks.size(), size_t(wanted));
    for (uint32_t i = 0; i < slotCount(); ++i) {
        frame([&] {
            if (slot() == grownSlot) {
                EXPECT_EQ(ring.getRetiredCount(slot()), 0u) << "the retired buffer outlived its frame";
            }
            EXPECT_GE(ring.getCapacity(slot()), wanted);
            uint32_t offset = 0;
            void* mapped = nullptr;
            for (uint32_t n = 0; n < wanted; ++n)
                EXPECT_TRUE(ring.allocate(context, slot(), offset, mapped));
            EXPECT_EQ(ring.getRetiredCount(slot()), 0u);
        });
    }
}
