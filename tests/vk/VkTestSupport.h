#pragma once

// Vulkan contexts for tests: offscreen on whatever device the loader offers (lavapipe here), with the
// validation layer and a debug messenger on. Any validation error fails the running test; a machine without
// a Vulkan device skips the tests that need one (fails them under QX_REQUIRE_DEVICES=1:
// support/RequiredDevices.h).

#include "support/RequiredDevices.h"

#include "platform/views/View.h"
#include "renderer/vulkan/QxVkContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <vulkan/vulkan.h>

namespace vktest {

// Whether the loader finds at least one physical device. The instance made to ask stays for the whole
// test program: it keeps the driver loaded between contexts, so that leak reports name the driver's module
// (platform/runtime/SanitizerSuppressions.cpp) instead of an unloaded one.
inline bool hasVulkanDevice()
{
    static VkInstance sInstance = VK_NULL_HANDLE;
    static const bool sHasDevice = [] {
        VkInstanceCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
        if (vkCreateInstance(&info, nullptr, &sInstance) != VK_SUCCESS)
            return false;
        uint32_t count = 0;
        vkEnumeratePhysicalDevices(sInstance, &count, nullptr);
        return count > 0;
    }();
    return sHasDevice;
}

// The validation messages of one context: errors fail the test at once, warnings are kept for the test to
// look at.
struct ValidationLog
{
    std::mutex mMutex;
    std::vector<std::string> mErrors;
    std::vector<std::string> mWarnings;
};

inline QxVkContextSettings validatedSettings(const std::shared_ptr<ValidationLog>& log)
{
    QxVkContextSettings settings;
    settings.mSurface = QxVkContextSettings::eSurfaceOffscreen;
    settings.mValidation = true;
    settings.mValidationMessage = [log](VkDebugUtilsMessageSeverityFlagBitsEXT severity, const std::string& text) {
        std::lock_guard<std::mutex> lock(log->mMutex);
        if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) {
            log->mErrors.push_back(text);
            ADD_FAILURE() << "Vulkan validation error: " << text;
        } else {
            log->mWarnings.push_back(text);
        }
    };
    return settings;
}

// A host view of `width` x `height` pixels (content scale 1) and a validated context on it.
class ContextFixture : public ::testing::Test
{
protected:
    // Null (and the test should QX_SKIP_OR_FAIL_WITHOUT a Vulkan device) when the machine has none; a device
    // that exists but gives no usable context, or a context without the validation layer, fails the test.
    QxVkContext* makeContext(uint32_t width, uint32_t height,
                             const std::function<void(QxVkContextSettings&)>& adjust = nullptr)
    {
        if (!hasVulkanDevice())
            return nullptr;
        mView = std::make_unique<platform::View>(platform::Rect{{0, 0}, {double(width), double(height)}});
        mView->setContentScaleFactor(1.0);
        QxVkContextSettings settings = validatedSettings(mLog);
        if (adjust)
            adjust(settings);
        mContext = std::make_unique<QxVkContext>(mView.get(), settings);
        EXPECT_TRUE(mContext->isValid()) << "a Vulkan device exists but the context could not be made";
        EXPECT_FALSE(mContext->getValidationLayers().empty()) << "the validation layer is not installed";
        return mContext->isValid() ? mContext.get() : nullptr;
    }

    void resizeView(uint32_t width, uint32_t height)
    {
        mView->setFrame(platform::Rect{{0, 0}, {double(width), double(height)}});
    }

    void TearDown() override
    {
        // Destruction is validated too.
        mContext.reset();
    }

    std::shared_ptr<ValidationLog> mLog = std::make_shared<ValidationLog>();
    std::unique_ptr<platform::View> mView;
    std::unique_ptr<QxVkContext> mContext;
};

// One frame as the renderer records it, without draws: the transfer command buffer (the one-time layout
// moves of the depth and blank images), then the draw command buffer with the render pass clearing to
// `colour`, both submitted in order, then the present. False when the context gave no frame.
inline bool drawClearFrame(QxVkContext& context, const float (&colour)[4])
{
    if (!context.acquireNextFrame())
        return false;
    const QxVkFrameData& frame = context.getFrameData();
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    EXPECT_EQ(vkBeginCommandBuffer(frame.mTransferCommandBuffer, &begin), VK_SUCCESS);
    EXPECT_TRUE(context.recordInitialLayouts());
    EXPECT_TRUE(context.isDepthLayoutReady() && context.isBlankLayoutReady());
    EXPECT_EQ(vkEndCommandBuffer(frame.mTransferCommandBuffer), VK_SUCCESS);
    const VkPipelineStageFlags transferWait = VK_PIPELINE_STAGE_ALL_COMMANDS_BIT;
    VkSubmitInfo transfer{};
    transfer.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    // Offscreen frames have no acquire or present semaphore.
    transfer.waitSemaphoreCount = frame.mImageAvailSemaphore != VK_NULL_HANDLE ? 1 : 0;
    transfer.pWaitSemaphores = &frame.mImageAvailSemaphore;
    transfer.pWaitDstStageMask = &transferWait;
    transfer.commandBufferCount = 1;
    transfer.pCommandBuffers = &frame.mTransferCommandBuffer;
    transfer.signalSemaphoreCount = 1;
    transfer.pSignalSemaphores = &frame.mTransferSemaphore;
    EXPECT_EQ(vkQueueSubmit(context.getGraphicsQueue(), 1, &transfer, VK_NULL_HANDLE), VK_SUCCESS);

    EXPECT_EQ(vkBeginCommandBuffer(frame.mDrawCommandBuffer, &begin), VK_SUCCESS);
    VkClearValue clears[3]{};
    for (int i = 0; i < 4; ++i)
        clears[0].color.float32[i] = colour[i];
    clears[1].depthStencil = {1.0f, 0};
    VkRenderPassBeginInfo pass{};
    pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    pass.renderPass = context.getRenderPass();
    pass.framebuffer = frame.mFramebuffer;
    pass.renderArea = {{0, 0}, context.getSwapchain().mExtent};
    pass.clearValueCount = 3;
    pass.pClearValues = clears;
    vkCmdBeginRenderPass(frame.mDrawCommandBuffer, &pass, VK_SUBPASS_CONTENTS_INLINE);
    vkCmdEndRenderPass(frame.mDrawCommandBuffer);
    EXPECT_EQ(vkEndCommandBuffer(frame.mDrawCommandBuffer), VK_SUCCESS);
    const VkPipelineStageFlags drawWait =
        VK_PIPELINE_STAGE_VERTEX_INPUT_BIT | VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT |
        VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    VkSubmitInfo draw{};
    draw.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    draw.waitSemaphoreCount = 1;
    draw.pWaitSemaphores = &frame.mTransferSemaphore;
    draw.pWaitDstStageMask = &drawWait;
    draw.commandBufferCount = 1;
    draw.pCommandBuffers = &frame.mDrawCommandBuffer;
    draw.signalSemaphoreCount = frame.mRenderSemaphore != VK_NULL_HANDLE ? 1 : 0;
    draw.pSignalSemaphores = &frame.mRenderSemaphore;
    EXPECT_EQ(vkQueueSubmit(context.getGraphicsQueue(), 1, &draw, frame.mFence), VK_SUCCESS);
    context.presentFrame();
    return true;
}

} // namespace vktest

// For fixtures whose tests end by checking what the validation layer reported: without the layer they would
// pass without that check, so it is missing as a device is.
#define VK_REQUIRE_VALIDATION_LAYER(context)                                                                      \
    do {                                                                                                          \
        if ((context).getValidationLayers().empty())                                                              \
            QX_SKIP_OR_FAIL_WITHOUT("Vulkan validation layer", "install vulkan-validationlayers");                \
    } while (false)
