/*
 * Makes a sampled Vulkan image from level 0 of an engine 2D texture. The constructor stages the
 * pixels through prepare, then creates the image, its view and its sampler, and either records the
 * upload at once or leaves mUploadPending set for enable to deal with. recordUpload takes the
 * image from an undefined layout to one fragment shaders can read, and generateMipmaps fills the
 * further levels on the way. A failure after prepare goes through cleanup, so that no half-made
 * texture remains.
 */
#include "renderer/vulkan/QxVkTexture2D.h"

#include "renderer/vulkan/QxVkRenderer.h"
#include "textures/QxTexture2D.h"

namespace {

const char* const gFile = "engine/renderer/vulkan/QxVkTexture2D";

} // namespace

QxVkTexture2D::QxVkTexture2D(QxVkRenderer* renderer, const QxTexture2D* texture)
    : QxVkTexture(renderer, gFile), mTexture(texture)
{
    // Returning here leaves the handles null, so isReady stays false.
    if (!texture || !texture->getData() || !texture->getData()->getData() || texture->getSize() <= 0)
        return;
    QxVkContext& context = renderer->getContext();
    VkPhysicalDeviceProperties properties{};
    // Without a physical device the properties stay zeroed, and prepare is given a dimension limit
    // of 0.
    if (context.getPhysicalDevice() != VK_NULL_HANDLE)
        vkGetPhysicalDeviceProperties(context.getPhysicalDevice(), &properties);
    const int width = texture->getLevelWidth(0);
    const int height = texture->getLevelHeight(0);
    // A negative size becomes 0 before the cast; -1 would otherwise turn into 4294967295. There is
    // one layer, so the layer stride of 0 has no effect.
    if (!prepare(texture, "2D", width > 0 ? uint32_t(width) : 0u, height > 0 ? uint32_t(height) : 0u, 1, 0,
                 properties.limits.maxImageDimension2D))
        return;
    VkFormatProperties formatProperties{};
    // Asked only after prepare, and for the format of the image rather than that of the engine
    // pixels, which differ when RGB888 is widened.
    vkGetPhysicalDeviceFormatProperties(context.getPhysicalDevice(), mUpload.mFormat, &formatProperties);
    // For example 256 x 64 gives 9 levels (256 down to 1) if linear blits are allowed, else 1.
    mMipLevels = chooseMipLevels(mWidth, mHeight, formatProperties.optimalTilingFeatures);
    // TRANSFER_SRC is needed besides TRANSFER_DST because each level but the last is read by the
    // blit that fills the next.
    if (!context.createImage(
            mWidth, mHeight, mMipLevels, VK_SAMPLE_COUNT_1_BIT, mUpload.mFormat, VK_IMAGE_TILING_OPTIMAL,
            VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT,
            VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, mImage, mImageMemory)) {
        cleanup();
        return;
    }
    mImageView = createView(VK_IMAGE_VIEW_TYPE_2D, mMipLevels, 1);
    // The limit lies far above the last level of a real chain (4096 texels end at level 12), so
    // the view's level count decides what is sampled.
    createSampler(1000.0f);
    if (mImageView == VK_NULL_HANDLE || mVkSampler == VK_NULL_HANDLE) {
        cleanup();
        return;
    }
    mUploadPending = true;
    if (renderer->isRecording()) {
        recordUpload();
        mUploadPending = false;
    }
}

void QxVkTexture2D::recordUpload()
{
    QxVkContext& context = mVkRenderer->getContext();
    // Starting from UNDEFINED discards the old contents, which is fine as the copy and the blits
    // write the levels anew. The transition covers all levels, since generateMipmaps expects its
    // blit targets in TRANSFER_DST_OPTIMAL.
    context.transitionImageLayout(mImage, mUpload.mFormat, VK_IMAGE_LAYOUT_UNDEFINED,
                                  VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, VK_IMAGE_ASPECT_COLOR_BIT, mMipLevels);
    copyBufferToImage(mWidth, mHeight, 1);
    // generateMipmaps does the final transitions itself; the one below serves only an image of a
    // single level.
    if (mMipLevels >= 2)
        generateMipmaps(static_cast<int>(mWidth), static_cast<int>(mHeight), mMipLevels);
    else
        context.transitionImageLayout(mImage, mUpload.mFormat, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                      VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, 1, VK_IMAGE_ASPECT_COLOR_BIT,
                                      mMipLevels);
}

// Expects level 0 filled and all levels in TRANSFER_DST_OPTIMAL. Each pass turns level i - 1 into
// a blit source, scales it into level i and then hands it to the fragment shaders. With 8 x 2 and
// 4 levels the sizes run 8 x 2, 4 x 1, 2 x 1, 1 x 1. Vulkan allows blits only on a graphics queue,
// so the transfer command buffer has to belong to one.
void QxVkTexture2D::generateMipmaps(int width, int height, uint32_t mipLevels)
{
    const VkCommandBuffer commands = mVkRenderer->getContext().getFrameData().mTransferCommandBuffer;
    if (commands == VK_NULL_HANDLE || mImage == VK_NULL_HANDLE)
        return;
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.image = mImage;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    int mipWidth = width;
    int mipHeight = height;
    for (uint32_t i = 1; i < mipLevels; ++i) {
        // Makes the blit wait for the write of its source: the buffer copy for level 0, the
        // previous blit for later levels.
        barrier.subresourceRange.baseMipLevel = i - 1;
        barrier.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
        barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
        barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
        barrier.dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
        vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0,
                             nullptr, 0, nullptr, 1, &barrier);

        // Halves rounding down but not below 1 (5, 2, 1, 1), as Vulkan sizes mip levels; other
        // sizes would put the blit region outside the level.
        const int nextWidth = mipWidth > 1 ? mipWidth / 2 : 1;
        const int nextHeight = mipHeight > 1 ? mipHeight / 2 : 1;
        VkImageBlit blit{};
        blit.srcOffsets[0] = {0, 0, 0};
        blit.srcOffsets[1] = {mipWidth, mipHeight, 1};
        blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, i - 1, 0, 1};
        blit.dstOffsets[0] = {0, 0, 0};
        blit.dstOffsets[1] = {nextWidth, nextHeight, 1};
        blit.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, i, 0, 1};
        vkCmdBlitImage(commands, mImage, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, mImage,
                       VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &blit, VK_FILTER_LINEAR);

        barrier.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
        barrier.newLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
        barrier.srcAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
        barrier.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
        vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 0,
                             nullptr, 0, nullptr, 1, &barrier);
        mipWidth = nextWidth;
        mipHeight = nextHeight;
    }
    // The last level is never a blit source, so the loop leaves it in TRANSFER_DST_OPTIMAL. With 4
    // levels the loop finishes 0 to 2 and this barrier finishes 3.
    barrier.subresourceRange.baseMipLevel = mipLevels - 1;
    barrier.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    barrier.newLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 0,
                         nullptr, 0, nullptr, 1, &barrier);
}

void QxVkTexture2D::enable(QxRenderer*, int unit)
{
    uploadIfPending();
    mVkRenderer->bindTexture(unit, this);
}

void QxVkTexture2D::release()
{
    mVkRenderer->releaseObject(mTexture, this);
}
