/*
 * Gives tests that draw a shared setting: a view, an offscreen renderer on it and a camera, made
 * before each test and checked for errors after it. A test passes its drawing to frame(), follows
 * the frame slots through slot() and slotCount(), and can copy an image level back to the CPU.
 * That copy submits commands of its own and waits for the queue, so it sees work submitted before
 * it.
 */
#pragma once

#include "VkTestRenderer.h"
#include "camera/QxCamera2.h"
#include "platform/views/View.h"
#include "renderer/vulkan/QxVkRenderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// A Vulkan renderer drawing offscreen into a view of 64 x 48 pixels, validation on. Tests derived from it
// are skipped where no Vulkan device exists; at their end the renderer is cleaned up and any validation
// error fails the test.
class VkRendererTest : public ::testing::Test
{
protected:
    static constexpr int mscWidth = 64;
    static constexpr int mscHeight = 48;

    void SetUp() override
    {
        // With a content scale of 1 the bounds are also the size in pixels, so a picture read back
        // is 64 x 48.
        mView = std::make_unique<platform::View>(platform::Rect{{0, 0}, {double(mscWidth), double(mscHeight)}});
        mView->setContentScaleFactor(1.0);
        // Asked before the renderer is made: without a device its context collects the loader's error, which the
        // tear-down would count against the test.
        if (!vktest::hasVulkanDevice())
            QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "the Vulkan loader lists none");
        mRenderer = std::make_unique<VkTestRenderer>(QxVkContextSettings::eSurfaceOffscreen, mView.get());
        if (!mRenderer->getContext().isValid())
            QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "none gives the test renderer a context");
        VK_REQUIRE_VALIDATION_LAYER(mRenderer->getContext());
        mCamera = std::make_unique<QxCamera2>(true);
    }

    // GoogleTest calls this after a skipped SetUp too, and a test may have reset the renderer
    // itself, so there may be none here.
    void TearDown() override
    {
        if (!mRenderer)
            return;
        // Comes before the check so that errors reported while objects are destroyed count as
        // well. For a test that has already cleaned up, this is a second call.
        mRenderer->cleanup();
        EXPECT_TRUE(mRenderer->errors().empty()) << mRenderer->firstError();
    }

    // One frame; `draw` runs between its start and its end.
    template <class Draw> void frame(Draw draw)
    {
        // The callable runs whether or not a frame could be started; with a view of no size,
        // slot() is UINT32_MAX.
        mRenderer->startFrame(mCamera.get());
        draw();
        mRenderer->endFrame();
    }
    void frame()
    {
        frame([] {});
    }

    // Keeps the last frame's slot after frame() returns, so tests can compare it with an earlier
    // one.
    uint32_t slot() const { return mRenderer->getContext().getFrameData().mInFlightFrame; }
    // A swapchain rebuild can change this number, so read it again after a resize.
    uint32_t slotCount() const { return mRenderer->getContext().getFrameSlotCount(); }

    // The pixels of one level of a colour image in the shader-read layout (where textures live after their
    // upload), tightly packed; the device is idle afterwards and the image back in its layout.
    std::vector<unsigned char> readImageLevel(VkImage image, uint32_t level, uint32_t width, uint32_t height,
                                              uint32_t texelSize)
    {
        QxVkContext& context = mRenderer->getContext();
        vkDeviceWaitIdle(context.getDevice());
        // Widened before multiplying, so the product is computed in 64 bits: 8 x 8 texels of 4
        // bytes give 256.
        const VkDeviceSize size = VkDeviceSize(width) * height * texelSize;
        VkBuffer buffer = VK_NULL_HANDLE;
        QxVkAllocation memory;
        std::vector<unsigned char> pixels;
        // Coherent memory needs no invalidation before the CPU reads it. If the buffer cannot be
        // made, the caller gets an empty vector.
        if (!context.createBuffer(size, VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                                  VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                                  buffer, memory))
            return pixels;
        VkCommandBufferAllocateInfo allocate{};
        allocate.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
        allocate.commandPool = context.getCommandPool();
        allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        allocate.commandBufferCount = 1;
        VkCommandBuffer commands = VK_NULL_HANDLE;
        vkAllocateCommandBuffers(context.getDevice(), &allocate, &commands);
        VkCommandBufferBeginInfo begin{};
        begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vkBeginCommandBuffer(commands, &begin);
        // Moves just the requested level, layer 0, so the other levels keep their layout. The old
        // layout must be the one the level is really in.
        VkImageMemoryBarrier barrier{};
        barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
        barrier.srcAccessMask = VK_ACCESS_SHADER_READ_BIT;
        barrier.dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
        barrier.oldLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
        barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
        barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.image = image;
        barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, level, 1, 0, 1};
        vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0,
                             nullptr, 0, nullptr, 1, &barrier);
        // Row length and image height stay 0, which tells Vulkan that the rows are tightly packed.
        // The extent is that of the level, not of the whole image.
        VkBufferImageCopy region{};
        region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level, 0, 1};
        region.imageExtent = {width, height, 1};
        vkCmdCopyImageToBuffer(commands, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, buffer, 1, &region);
        barrier.srcAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
        barrier.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
        barrier.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
        barrier.newLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
        vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 0,
                             nullptr, 0, nullptr, 1, &barrier);
        // Waiting for the queue does not by itself make the copied bytes visible to the CPU; this
        // barrier does.
        VkBufferMemoryBarrier toHost{};
        toHost.sType = VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER;
        toHost.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
        toHost.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
        toHost.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        toHost.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        toHost.buffer = buffer;
        toHost.size = VK_WHOLE_SIZE;
        vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 0, nullptr,
                             1, &toHost, 0, nullptr);
        vkEndCommandBuffer(commands);
        VkSubmitInfo submit{};
        submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &commands;
        // No fence is used, so the idle queue marks the end of the copy. On failure the pixels
        // stay empty.
        if (vkQueueSubmit(context.getGraphicsQueue(), 1, &submit, VK_NULL_HANDLE) == VK_SUCCESS &&
            vkQueueWaitIdle(context.getGraphicsQueue()) == VK_SUCCESS) {
            const auto* bytes = static_cast<const unsigned char*>(memory.mMapped);
            pixels.assign(bytes, bytes + size);
        }
        vkFreeCommandBuffers(context.getDevice(), context.getCommandPool(), 1, &commands);
        context.destroyBuffer(buffer, memory);
        return pixels;
    }

    // Members are destroyed in reverse order, so the renderer, which was given a plain pointer to
    // the view, goes before it.
    std::unique_ptr<platform::View> mView;
    std::unique_ptr<VkTestRenderer> mRenderer;
    std::unique_ptr<QxCamera2> mCamera;
};
