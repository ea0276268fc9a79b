/*
 * Turns engine texture data into a form Vulkan can sample and manages the handles this takes.
 * prepare chooses the upload format, checks the size and fills a staging buffer; copyBufferToImage
 * then records the copy into the image, and createView and createSampler make what a descriptor
 * needs. An upload that could not be recorded at creation waits under mUploadPending until
 * uploadIfPending runs within a frame. That flag also protects the staging buffer from being
 * released before its copy is recorded.
 */
#include "renderer/vulkan/QxVkTexture.h"

#include "renderer/vkdevice/QxVkCheckResult.h"
#include "renderer/vulkan/QxVkRenderer.h"
#include "textures/QxGraphicsTexture.h"

#include <algorithm>
#include <cstring>

namespace {

// The texel size is the byte count in the engine's data, which can differ from the size uploaded.
struct FormatEntry
{
    uint32_t mTexelSize;
    VkFormat mFormat;
};

// Indexed by the engine's format number, so the order of the rows must follow that numbering. Rows
// may share a Vulkan format, because chooseUpload sets the swizzle from the format number and not
// from the VkFormat.
const FormatEntry gFormats[] = {
    {0, VK_FORMAT_UNDEFINED},
    {4, VK_FORMAT_R8G8B8A8_UNORM},
    {2, VK_FORMAT_R4G4B4A4_UNORM_PACK16},
    {2, VK_FORMAT_R5G5B5A1_UNORM_PACK16},
    {3, VK_FORMAT_R8G8B8_UNORM},
    {2, VK_FORMAT_R5G6B5_UNORM_PACK16},
    {1, VK_FORMAT_R8_UNORM},
    {1, VK_FORMAT_R8_UNORM},
    {2, VK_FORMAT_R8G8_UNORM},
};

// Numbers outside the table fall back to entry 0, with size 0 and UNDEFINED. The table has nine
// rows, so -1 and 9 both end there.
const FormatEntry& formatEntry(int format)
{
    if (format < 0 || format >= static_cast<int>(sizeof(gFormats) / sizeof(gFormats[0])))
        return gFormats[0];
    return gFormats[format];
}

} // namespace

uint32_t getTexelSize(int format)
{
    return formatEntry(format).mTexelSize;
}

VkFormat getVkFormat(int format)
{
    return formatEntry(format).mFormat;
}

// Keeps the source and uploaded texel sizes apart: RGB888 has 3 for both when the device samples
// it, but 3 and 4 when it is widened. An unknown format returns early with UNDEFINED, which
// prepare refuses.
QxVkTexture::Upload QxVkTexture::chooseUpload(int format, bool rgb8Sampleable)
{
    Upload upload;
    upload.mFormat = getVkFormat(format);
    upload.mSourceTexelSize = getTexelSize(format);
    upload.mTexelSize = upload.mSourceTexelSize;
    if (upload.mFormat == VK_FORMAT_UNDEFINED)
        return upload;
    if (format == QxGraphicsTexture::eRGB888 && !rgb8Sampleable) {
        upload.mFormat = VK_FORMAT_R8G8B8A8_UNORM;
        upload.mTexelSize = 4;
        upload.mWiden = true;
    }
    // Vulkan has no luminance formats, so the view repeats the single channel over red, green and
    // blue. A texel of 128 is read as (128, 128, 128) with full alpha.
    if (format == QxGraphicsTexture::eLuminance8)
        upload.mComponents = {VK_COMPONENT_SWIZZLE_R, VK_COMPONENT_SWIZZLE_R, VK_COMPONENT_SWIZZLE_R,
                              VK_COMPONENT_SWIZZLE_ONE};
    // The second byte is stored as green and read back as alpha.
    if (format == QxGraphicsTexture::eLuminanceAlpha88)
        upload.mComponents = {VK_COMPONENT_SWIZZLE_R, VK_COMPONENT_SWIZZLE_R, VK_COMPONENT_SWIZZLE_R,
                              VK_COMPONENT_SWIZZLE_G};
    return upload;
}

// Making smaller levels by filtered blits needs the format to be a blit source, a blit target and
// linearly filterable; if one is missing, only level 0 is used. Otherwise the longer side is
// halved down to 1: 256 x 64 gives 9 levels, 5 x 3 gives 3 (5, 2, 1).
uint32_t QxVkTexture::chooseMipLevels(uint32_t width, uint32_t height, VkFormatFeatureFlags optimalFeatures)
{
    const VkFormatFeatureFlags blit = VK_FORMAT_FEATURE_BLIT_SRC_BIT | VK_FORMAT_FEATURE_BLIT_DST_BIT |
                                      VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT;
    if ((optimalFeatures & blit) != blit)
        return 1;
    uint32_t levels = 1;
    for (uint32_t side = std::max(width, height); side > 1; side >>= 1)
        ++levels;
    return levels;
}

// The target must hold texels * mTexelSize bytes and is filled completely, whatever the source
// provides. A null or short source is allowed, and what it lacks becomes zero.
void QxVkTexture::copyTexels(const Upload& upload, const unsigned char* source, size_t sourceBytes,
                             unsigned char* target, size_t texels)
{
    if (!source)
        sourceBytes = 0;
    if (!upload.mWiden) {
        const size_t bytes = texels * upload.mTexelSize;
        // Ten texels of 2 bytes with only 15 source bytes copy 15 bytes and clear the other 5.
        const size_t copied = std::min(bytes, sourceBytes);
        if (copied > 0)
            std::memcpy(target, source, copied);
        std::memset(target + copied, 0, bytes - copied);
        return;
    }
    // Only complete source texels are widened. Four texels with 10 source bytes give 3 whole ones
    // with alpha 255; the odd byte is ignored and the fourth texel becomes zero, alpha included.
    const size_t whole = std::min(texels, sourceBytes / 3);
    for (size_t i = 0; i < whole; ++i) {
        target[i * 4] = source[i * 3];
        target[i * 4 + 1] = source[i * 3 + 1];
        target[i * 4 + 2] = source[i * 3 + 2];
        target[i * 4 + 3] = 255;
    }
    std::memset(target + whole * 4, 0, (texels - whole) * 4);
}

QxVkTexture::QxVkTexture(QxVkRenderer* renderer, const char* file) : QxVkObject(renderer), mFile(file) {}

QxVkTexture::~QxVkTexture()
{
    cleanup();
    // Units that still record this texture would count as bound to a texture that is gone.
    if (mVkRenderer)
        mVkRenderer->forgetTexture(this);
}

void QxVkTexture::logProblem(const std::string& text) const
{
    logVkProblem(text);
}

// Must succeed before an image is made from mUpload, mWidth and mHeight. It returns false without
// leaving a staging buffer of its own behind. A layerStride of 0 means that the layers follow each
// other without gaps.
bool QxVkTexture::prepare(const QxGraphicsTexture* texture, const char* kind, uint32_t width, uint32_t height,
                          uint32_t layers, size_t layerStride, uint32_t maxDimension)
{
    QxVkContext& context = mVkRenderer->getContext();
    const std::string name =
        std::string(kind) + " texture" +
        (texture->getFileName().empty() ? std::string() : " '" + texture->getFileName() + "'");
    if (context.getDevice() == VK_NULL_HANDLE)
        return false;
    const int format = texture->getFormat();
    VkFormatProperties rgb8{};
    vkGetPhysicalDeviceFormatProperties(context.getPhysicalDevice(), VK_FORMAT_R8G8B8_UNORM, &rgb8);
    // Sampling alone is not enough: the image is filled by a transfer, so the format must also be
    // a valid copy target.
    const VkFormatFeatureFlags sampleable =
        VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT | VK_FORMAT_FEATURE_TRANSFER_DST_BIT;
    mUpload = chooseUpload(format, (rgb8.optimalTilingFeatures & sampleable) == sampleable);
    if (mUpload.mFormat == VK_FORMAT_UNDEFINED) {
        logProblem(name + " is not drawn: its pixel format " + std::to_string(format) +
                   " has no Vulkan form here");
        return false;
    }
    if (mUpload.mWiden)
        mVkRenderer->warnOnce("rgb888 widened", "the device samples no R8G8B8_UNORM images: RGB888 textures are "
                                                "widened to R8G8B8A8_UNORM on upload");
    if (width == 0 || height == 0 || width > maxDimension || height > maxDimension) {
        logProblem(name + " is not drawn: its size " + std::to_string(width) + " x " + std::to_string(height) +
                   " is not one the device takes");
        return false;
    }
    mWidth = width;
    mHeight = height;
    // The cast comes first so that the product is formed in size_t. Six layers of 256 x 256 are
    // 393216 texels, or 1572864 bytes at 4 bytes each.
    const size_t texels = size_t(width) * height * layers;
    // The texels are written through the mapping, so a buffer without one counts as a failure and
    // is destroyed as well. Coherent memory makes the writes visible to the device without a
    // flush.
    if (!context.createBuffer(VkDeviceSize(texels) * mUpload.mTexelSize, VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                              VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                              mStagingBuffer, mStagingMemory) ||
        !mStagingMemory.mMapped) {
        context.destroyBuffer(mStagingBuffer, mStagingMemory);
        return false;
    }
    const QxDataBuffer* data = texture->getData();
    const unsigned char* level0 = texture->getLevelData(0);
    const size_t total = data && level0 ? data->getSize() : 0;
    // Level 0 need not start at the beginning of the data buffer, so its distance from there is
    // added to each layer's offset.
    const size_t start = level0 ? static_cast<size_t>(level0 - data->getData()) : 0;
    const size_t layerTexels = size_t(width) * height;
    // Uses the source texel size. For widened 64 x 64 layers the source moves on by 12288 bytes
    // per layer, the target by 16384.
    if (layerStride == 0)
        layerStride = layerTexels * mUpload.mSourceTexelSize;
    auto* target = static_cast<unsigned char*>(mStagingMemory.mMapped);
    mOpaque = true;
    for (uint32_t layer = 0; layer < layers; ++layer) {
        const size_t offset = start + layer * layerStride;
        // A layer that would start beyond the data gets a null source, which copyTexels turns into
        // zeros. The remaining byte count may reach into later layers; the texel count limits the
        // copy.
        const unsigned char* source = offset < total ? data->getData() + offset : nullptr;
        const size_t sourceBytes = source ? total - offset : 0;
        copyTexels(mUpload, source, sourceBytes, target + layer * layerTexels * mUpload.mTexelSize, layerTexels);
        // One layer that is not opaque settles the answer for the whole texture, and the layers
        // after it are no longer scanned.
        mOpaque = mOpaque && QxGraphicsTexture::hasOpaqueTexels(format, source, sourceBytes, layerTexels);
    }
    return true;
}

// Copies level 0 only. The image must be in the transfer destination layout when the command runs.
// Without a transfer command buffer nothing is recorded.
void QxVkTexture::copyBufferToImage(uint32_t width, uint32_t height, uint32_t layerCount)
{
    const VkCommandBuffer commands = mVkRenderer->getContext().getFrameData().mTransferCommandBuffer;
    if (commands == VK_NULL_HANDLE || mStagingBuffer == VK_NULL_HANDLE || mImage == VK_NULL_HANDLE)
        return;
    VkBufferImageCopy region{};
    region.bufferOffset = 0;
    // Zero row length and height mean tightly packed rows, which is how prepare lays out the
    // staging buffer; one region can therefore cover all layers.
    region.bufferRowLength = 0;
    region.bufferImageHeight = 0;
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, layerCount};
    region.imageOffset = {0, 0, 0};
    region.imageExtent = {width, height, 1};
    vkCmdCopyBufferToImage(commands, mStagingBuffer, mImage, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
}

// Outside a recorded frame the upload stays pending and a later call tries again. The object must
// be held by a shared pointer, because shared_from_this is used below.
void QxVkTexture::uploadIfPending()
{
    if (!mUploadPending || !mVkRenderer->isRecording() || !isShared())
        return;
    recordUpload();
    // Cleared before the staging buffer is handed over, since releaseStagingResources keeps the
    // buffer as long as the flag is set.
    mUploadPending = false;
    // Made outside a frame: the staging buffer goes with the slot of the frame that copies it.
    mVkRenderer->keepStagingForFrame(shared_from_this());
}

void QxVkTexture::createSampler(float maxLod)
{
    QxVkContext& context = mVkRenderer->getContext();
    VkSamplerCreateInfo lSamplerInfo{};
    lSamplerInfo.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    lSamplerInfo.magFilter = VK_FILTER_LINEAR;
    lSamplerInfo.minFilter = VK_FILTER_LINEAR;
    lSamplerInfo.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
    lSamplerInfo.addressModeU = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    lSamplerInfo.addressModeV = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    lSamplerInfo.addressModeW = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    lSamplerInfo.mipLodBias = 0.0f;
    lSamplerInfo.anisotropyEnable = VK_FALSE;
    lSamplerInfo.compareEnable = VK_FALSE;
    lSamplerInfo.compareOp = VK_COMPARE_OP_ALWAYS;
    lSamplerInfo.minLod = 0.0f;
    // Limits sampling to the levels the caller says exist.
    lSamplerInfo.maxLod = maxLod;
    lSamplerInfo.borderColor = VK_BORDER_COLOR_INT_OPAQUE_BLACK;
    lSamplerInfo.unnormalizedCoordinates = VK_FALSE;
    if (checkVkResult(vkCreateSampler(context.getDevice(), &lSamplerInfo, nullptr, &mVkSampler), mFile, __LINE__,
                      "createSampler",
                      "vkCreateSampler(mRenderer->getContext().mDevice, &lSamplerInfo, nullptr, &mVkSampler)") !=
        VK_SUCCESS)
        mVkSampler = VK_NULL_HANDLE;
}

// The swizzle lives in the view, so shaders read luminance formats like any other. The view type
// and layer count must agree; a cube view takes six layers.
VkImageView QxVkTexture::createView(VkImageViewType type, uint32_t levels, uint32_t layers)
{
    QxVkContext& context = mVkRenderer->getContext();
    if (mImage == VK_NULL_HANDLE)
        return VK_NULL_HANDLE;
    VkImageViewCreateInfo lViewInfo{};
    lViewInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    lViewInfo.image = mImage;
    lViewInfo.viewType = type;
    lViewInfo.format = mUpload.mFormat;
    lViewInfo.components = mUpload.mComponents;
    lViewInfo.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, levels, 0, layers};
    VkImageView view = VK_NULL_HANDLE;
    if (checkVkResult(vkCreateImageView(context.getDevice(), &lViewInfo, nullptr, &view), mFile, __LINE__,
                      "createImageView",
                      "vkCreateImageView(mDevice, &lViewInfo, nullptr, &mImageView)") != VK_SUCCESS)
        return VK_NULL_HANDLE;
    return view;
}

// A pending upload still has to read the buffer, so it is kept until the copy has been recorded.
void QxVkTexture::releaseStagingResources()
{
    if (mUploadPending)
        return;
    QxVkContext& context = mVkRenderer->getContext();
    // With the device gone or the context lost, the handles can no longer be destroyed through it
    // and are only forgotten.
    if (context.getDevice() == VK_NULL_HANDLE || isContextLost()) {
        mStagingBuffer = VK_NULL_HANDLE;
        mStagingMemory = QxVkAllocation();
        return;
    }
    context.destroyBuffer(mStagingBuffer, mStagingMemory);
}

// No submitted work may still use the texture. The view is destroyed before the image it refers
// to.
void QxVkTexture::cleanup()
{
    QxVkContext& context = mVkRenderer->getContext();
    if (context.getDevice() == VK_NULL_HANDLE || isContextLost()) {
        mImageView = VK_NULL_HANDLE;
        mImage = VK_NULL_HANDLE;
        mImageMemory = QxVkAllocation();
        mStagingBuffer = VK_NULL_HANDLE;
        mStagingMemory = QxVkAllocation();
        mVkSampler = VK_NULL_HANDLE;
        return;
    }
    if (mImageView != VK_NULL_HANDLE)
        vkDestroyImageView(context.getDevice(), mImageView, nullptr);
    mImageView = VK_NULL_HANDLE;
    context.destroyImage(mImage, mImageMemory);
    // Dropping the pending upload has to come first; otherwise releaseStagingResources would
    // return early and the staging buffer would stay allocated.
    mUploadPending = false;
    releaseStagingResources();
    if (mVkSampler != VK_NULL_HANDLE)
        vkDestroySampler(context.getDevice(), mVkSampler, nullptr);
    mVkSampler = VK_NULL_HANDLE;
}
