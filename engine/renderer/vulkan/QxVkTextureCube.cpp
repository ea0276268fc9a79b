/*
 * Makes a cube image of one level from an engine texture that stacks six square faces in its level
 * 0. The constructor checks that shape, stages the faces as six layers, creates the image, view
 * and sampler, and records the upload or leaves it pending for enable. recordUpload moves all six
 * layers together through the transfer layout into the shader-readable one.
 */
#include "renderer/vulkan/QxVkTextureCube.h"

#include "renderer/vkdevice/QxVkCheckResult.h"
#include "renderer/vulkan/QxVkRenderer.h"
#include "textures/QxTextureCube.h"

#include <string>

namespace {

const char* const gFile = "engine/renderer/vulkan/QxVkTextureCube";

} // namespace

QxVkTextureCube::QxVkTextureCube(QxVkRenderer* renderer, const QxTextureCube* texture)
    : QxVkTexture(renderer, gFile), mTexture(texture)
{
    if (!texture || !texture->getData() || !texture->getData()->getData() || texture->getSize() <= 0)
        return;
    QxVkContext& context = renderer->getContext();
    VkPhysicalDeviceProperties properties{};
    if (context.getPhysicalDevice() != VK_NULL_HANDLE)
        vkGetPhysicalDeviceProperties(context.getPhysicalDevice(), &properties);
    const int width = texture->getLevelWidth(0);
    const int height = texture->getLevelHeight(0);
    // The remainder is tested by itself because the division would hide it: 64 x 384 passes, while
    // 64 x 385 also divides to 64 but is refused.
    if (width <= 0 || height <= 0 || height % 6 != 0 || height / 6 != width) {
        logVkProblem("cube texture" +
                     (texture->getFileName().empty() ? std::string() : " '" + texture->getFileName() + "'") +
                     " is not drawn: its level 0 (" + std::to_string(width) + " x " + std::to_string(height) +
                     ") is not six square faces one below the other");
        return;
    }
    // Each face starts a sixth of the data size after the one before, so bytes that follow a
    // face's level 0 texels within its sixth are skipped. 98304 bytes give a stride of 16384,
    // exactly one 64 x 64 face of four-byte texels.
    if (!prepare(texture, "cube", uint32_t(width), uint32_t(height / 6), 6, size_t(texture->getSize() / 6),
                 properties.limits.maxImageDimensionCube))
        return;
    mMipLevels = 1;
    // No TRANSFER_SRC usage here: with a single level nothing is blitted from the image.
    if (!context.createCubeImage(mWidth, mHeight, mUpload.mFormat, VK_IMAGE_TILING_OPTIMAL,
                                 VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT,
                                 VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, mImage, mImageMemory)) {
        cleanup();
        return;
    }
    mImageView = createView(VK_IMAGE_VIEW_TYPE_CUBE, 1, 6);
    createSampler(0.0f);
    // A missing view or sampler undoes the image too, so the texture is either complete or has
    // null handles.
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

void QxVkTextureCube::recordUpload()
{
    QxVkContext& context = mVkRenderer->getContext();
    // The layer count of 6 must match the copy and the closing transition, or some faces would be
    // left in the wrong layout.
    context.transitionImageLayout(mImage, mUpload.mFormat, VK_IMAGE_LAYOUT_UNDEFINED,
                                  VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 6, VK_IMAGE_ASPECT_COLOR_BIT, 1);
    copyBufferToImage(mWidth, mHeight, 6);
    context.transitionImageLayout(mImage, mUpload.mFormat, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                  VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, 6, VK_IMAGE_ASPECT_COLOR_BIT, 1);
}

void QxVkTextureCube::enable(QxRenderer*, int unit)
{
    uploadIfPending();
    mVkRenderer->bindTexture(unit, this);
}

void QxVkTextureCube::release()
{
    mVkRenderer->releaseObject(mTexture, this);
}
