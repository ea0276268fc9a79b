// The frame: acquire and slot reuse, the two command buffers, their submission and the present.
#include "renderer/vkdevice/QxVkCheckResult.h"
#include "renderer/vulkan/QxVkRenderer.h"

namespace {

const char* const gFile = "engine/renderer/vulkan/QxVkRenderer";

} // namespace

void QxVkRenderer::startFrame(QxRenderCamera* camera)
{
    mRecording = false;
    mInFrame = true;
    const bool acquired = mContext.acquireNextFrame();
    // A rebuild inside the acquire may have changed the number of slots.
    adoptSlotCount();
    if (!acquired) {
        // No frame to record into; objects other threads let go of still go.
        deleteReleasedObjects(false);
        return;
    }
    const QxVkFrameData& frame = mContext.getFrameData();
    const uint32_t slot = frame.mInFlightFrame;
    // The slot's last frame has finished (acquireNextFrame waited for its fence).
    mContext.releaseSlotObjects(slot);
    deleteReleasedObjects(false);
    if (mModelBlocks.beginFrame(mContext, slot))
        invalidateStateSets();
    if (camera)
        mContext.updateCameraUbos(*camera);

    VkCommandBufferBeginInfo lTransferBeginInfo{};
    lTransferBeginInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    lTransferBeginInfo.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    checkVkResult(vkBeginCommandBuffer(frame.mTransferCommandBuffer, &lTransferBeginInfo), gFile, __LINE__,
                  "startFrame",
                  "vkBeginCommandBuffer(mContext.mFrameData.mTransferCommandBuffer, &lTransferBeginInfo)");
    mContext.recordInitialLayouts();

    VkCommandBufferBeginInfo lBeginInfo{};
    lBeginInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    lBeginInfo.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    checkVkResult(vkBeginCommandBuffer(frame.mDrawCommandBuffer, &lBeginInfo), gFile, __LINE__, "startFrame",
                  "vkBeginCommandBuffer(mContext.mFrameData.mDrawCommandBuffer, &lBeginInfo)");
    const VkExtent2D extent = mContext.getFrameExtent();
    VkViewport viewport{};
    viewport.x = 0.0f;
    viewport.y = 0.0f;
    viewport.width = static_cast<float>(extent.width);
    viewport.height = static_cast<float>(extent.height);
    viewport.minDepth = 0.0f;
    viewport.maxDepth = 1.0f;
    vkCmdSetViewport(frame.mDrawCommandBuffer, 0, 1, &viewport);
    const VkRect2D scissor{{0, 0}, extent};
    vkCmdSetScissor(frame.mDrawCommandBuffer, 0, 1, &scissor);

    // The background is the renderer interface's clear colour: what the viewer configures, as on GL.
    VkClearValue clearValues[3]{};
    for (int i = 0; i < 4; ++i) {
        clearValues[0].color.float32[i] = mClearColor[i];
        clearValues[2].color.float32[i] = mClearColor[i];
    }
    clearValues[1].depthStencil = {mClearDepth, static_cast<uint32_t>(mClearStencil)};
    VkRenderPassBeginInfo lRenderPassInfo{};
    lRenderPassInfo.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    lRenderPassInfo.renderPass = mContext.getRenderPass();
    lRenderPassInfo.framebuffer = frame.mFramebuffer;
    lRenderPassInfo.renderArea = {{0, 0}, extent};
    lRenderPassInfo.clearValueCount = 3;
    lRenderPassInfo.pClearValues = clearValues;
    vkCmdBeginRenderPass(frame.mDrawCommandBuffer, &lRenderPassInfo, VK_SUBPASS_CONTENTS_INLINE);
    mBoundPipeline = VK_NULL_HANDLE;
    mBoundVertexBuffer = VK_NULL_HANDLE;
    mBoundIndexBuffer = VK_NULL_HANDLE;
    mBoundDescriptorSet = VK_NULL_HANDLE;
    mBoundPipelineLayout = VK_NULL_HANDLE;
    mRecording = true;
}

void QxVkRenderer::endFrame()
{
    mInFrame = false;
    if (!mRecording)
        return;
    mRecording = false;
    mBoundPipeline = VK_NULL_HANDLE;
    mBoundDescriptorSet = VK_NULL_HANDLE;
    mBoundPipelineLayout = VK_NULL_HANDLE;
    const QxVkFrameData& lFrameData = mContext.getFrameData();

    // The draws read what the transfers wrote, from vertex input on (buffers) and in shaders (textures): one
    // barrier at the end of the transfers orders them, both command buffers going in one submission (commands
    // of a queue are ordered by submission, and barriers reach across command buffers).
    VkMemoryBarrier uploaded{};
    uploaded.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
    uploaded.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    uploaded.dstAccessMask =
        VK_ACCESS_VERTEX_ATTRIBUTE_READ_BIT | VK_ACCESS_INDEX_READ_BIT | VK_ACCESS_SHADER_READ_BIT;
    vkCmdPipelineBarrier(lFrameData.mTransferCommandBuffer, VK_PIPELINE_STAGE_TRANSFER_BIT,
                         VK_PIPELINE_STAGE_VERTEX_INPUT_BIT | VK_PIPELINE_STAGE_VERTEX_SHADER_BIT |
                             VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
                         0, 1, &uploaded, 0, nullptr, 0, nullptr);
    checkVkResult(vkEndCommandBuffer(lFrameData.mTransferCommandBuffer), gFile, __LINE__, "endFrame",
                  "vkEndCommandBuffer(lFrameData.mTransferCommandBuffer)");
    vkCmdEndRenderPass(lFrameData.mDrawCommandBuffer);
    checkVkResult(vkEndCommandBuffer(lFrameData.mDrawCommandBuffer), gFile, __LINE__, "endFrame",
                  "vkEndCommandBuffer(lFrameData.mDrawCommandBuffer)");
    // The draws write the swapchain image only once the presentation engine has let it go (offscreen, the
    // slot's fences alone order the images).
    const VkCommandBuffer commandBuffers[2] = {lFrameData.mTransferCommandBuffer, lFrameData.mDrawCommandBuffer};
    const VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    VkSubmitInfo lSubmitInfo{};
    lSubmitInfo.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    lSubmitInfo.waitSemaphoreCount = lFrameData.mImageAvailSemaphore != VK_NULL_HANDLE ? 1 : 0;
    lSubmitInfo.pWaitSemaphores = &lFrameData.mImageAvailSemaphore;
    lSubmitInfo.pWaitDstStageMask = &waitStage;
    lSubmitInfo.commandBufferCount = 2;
    lSubmitInfo.pCommandBuffers = commandBuffers;
    lSubmitInfo.signalSemaphoreCount = lFrameData.mRenderSemaphore != VK_NULL_HANDLE ? 1 : 0;
    lSubmitInfo.pSignalSemaphores = &lFrameData.mRenderSemaphore;
    checkVkResult(vkQueueSubmit(mContext.getGraphicsQueue(), 1, &lSubmitInfo, lFrameData.mFence), gFile, __LINE__,
                  "endFrame", "vkQueueSubmit(mContext.mGraphicsQueue, 1, &lSubmitInfo, lFrameData.mFence)");
    mContext.presentFrame();
}

void QxVkRenderer::setViewport(int, int, int, int)
{
    mContext.setSwapchainDirty();
}

bool QxVkRenderer::readLastFrame(std::vector<unsigned char>& rgba, int& width, int& height)
{
    uint32_t w = 0, h = 0;
    if (mRecording || !mContext.readLastFrame(rgba, w, h))
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}
