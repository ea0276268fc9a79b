#pragma once

#include "renderer/vkdevice/QxVkMemoryAllocator.h"
#include "renderer/vulkan/QxVkObject.h"

#include <cstdint>
#include <string>

#include <vulkan/vulkan.h>

class QxGraphicsTexture;

// Bytes per texel and Vulkan format of an engine texture format code (QxGraphicsTexture::Format): 1 RGBA8888
// (4, R8G8B8A8_UNORM), 2 RGBA4444 (2, R4G4B4A4_UNORM_PACK16), 3 RGBA5551 (2, R5G5B5A1_UNORM_PACK16), 4 RGB888
// (3, R8G8B8_UNORM), 5 RGB565 (2, R5G6B5_UNORM_PACK16), 6 L8 and 7 A8 (1, R8_UNORM), 8 LA88 (2, R8G8_UNORM);
// 0 and UNDEFINED for any other code.
uint32_t getTexelSize(int format);
VkFormat getVkFormat(int format);

// What the Vulkan 2D and cube textures share: a device-local image with its view and sampler, filled from a
// host-visible staging buffer by commands of the frame's transfer command buffer. The staging buffer goes
// when the slot of that frame comes round again (the renderer's staging list). A texture made outside a
// recording frame records its upload at its first enable in a frame; until the upload is recorded it is not
// ready and may not be sampled. A texture that cannot be made (no pixels, a format code outside 1..8, a
// size the device does not take) has null handles and says why in one log line.
//
// Device limits are met, not assumed: a device that cannot sample R8G8B8_UNORM with optimal tiling gets
// RGB888 pixels widened to R8G8B8A8_UNORM (opaque alpha) on upload, and a format the device cannot blit with
// a linear filter gets a single level instead of a mip chain. Luminance formats read as grey (L8: L, L, L, 1;
// LA88: L, L, L, A) through the view's component mapping. Render thread only.
class QxVkTexture : public QxVkObject
{
public:
    // How pixels of a format code reach the device.
    struct Upload
    {
        VkFormat mFormat = VK_FORMAT_UNDEFINED;
        // Bytes per texel in the engine's pixels and in the image.
        uint32_t mSourceTexelSize = 0;
        uint32_t mTexelSize = 0;
        // Three-byte texels widened to four (alpha 255).
        bool mWiden = false;
        VkComponentMapping mComponents{VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY,
                                       VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY};
    };
    // The upload of a format code, given whether the device samples R8G8B8_UNORM images with optimal tiling;
    // mFormat UNDEFINED for a code outside 1..8.
    static Upload chooseUpload(int format, bool rgb8Sampleable);
    // floor(log2(max(width, height))) + 1 when the format's optimal-tiling features allow blitting it with a
    // linear filter, else 1.
    static uint32_t chooseMipLevels(uint32_t width, uint32_t height, VkFormatFeatureFlags optimalFeatures);
    // Copies `texels` texels into `target`, widening three-byte texels to four when asked; texels beyond
    // `sourceBytes` are zero.
    static void copyTexels(const Upload& upload, const unsigned char* source, size_t sourceBytes,
                           unsigned char* target, size_t texels);

    ~QxVkTexture() override;

    void releaseStagingResources() override;
    // Destroys the view, the image and its memory, the staging buffer and the sampler; again does nothing.
    void cleanup() override;

    // The image holds its pixels (the upload is recorded) and can be sampled.
    bool isReady() const
    {
        return mImageView != VK_NULL_HANDLE && mVkSampler != VK_NULL_HANDLE && !mUploadPending;
    }
    VkImageView getImageView() const { return mImageView; }
    VkSampler getSampler() const { return mVkSampler; }
    VkImage getImage() const { return mImage; }
    VkFormat getVkImageFormat() const { return mUpload.mFormat; }
    uint32_t getWidth() const { return mWidth; }
    uint32_t getHeight() const { return mHeight; }
    uint32_t getMipLevels() const { return mMipLevels; }
    // The pixels were widened from three bytes to four.
    bool isWidened() const { return mUpload.mWiden; }
    // Every texel uploaded samples with alpha 1 (QxGraphicsTexture::hasOpaqueTexels), checked once as the
    // pixels are staged: a pass drawing only this texture's opaque texels need not blend. A texture whose
    // pixels change is realised again, and checked again.
    bool isOpaque() const { return mOpaque; }

    // Records a buffer-to-image copy of the staging buffer into level 0 of `layerCount` layers.
    void copyBufferToImage(uint32_t width, uint32_t height, uint32_t layerCount);

protected:
    // `file` names the derived class's source in result checks ("engine/renderer/vulkan/QxVkTexture2D").
    QxVkTexture(QxVkRenderer* renderer, const char* file);

    // Checks the engine texture and makes the staging buffer holding `layers` layers of width x height texels
    // of its level 0, layer l taken `layerStride` bytes after layer l - 1 (0: right after it). False (with a
    // log line) when it cannot be made.
    bool prepare(const QxGraphicsTexture* texture, const char* kind, uint32_t width, uint32_t height,
                 uint32_t layers, size_t layerStride, uint32_t maxDimension);
    // Records the upload (layout transitions, copy, mip levels) into the frame's transfer command buffer.
    virtual void recordUpload() = 0;
    // At an enable within a frame: records an upload still pending.
    void uploadIfPending();
    void createSampler(float maxLod);
    // A view of the image with the upload's component mapping.
    VkImageView createView(VkImageViewType type, uint32_t levels, uint32_t layers);
    void logProblem(const std::string& text) const;

    VkImageView mImageView = VK_NULL_HANDLE;
    VkSampler mVkSampler = VK_NULL_HANDLE;
    VkBuffer mStagingBuffer = VK_NULL_HANDLE;
    QxVkAllocation mStagingMemory;
    VkImage mImage = VK_NULL_HANDLE;
    QxVkAllocation mImageMemory;
    const char* mFile;
    Upload mUpload;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mMipLevels = 0;
    bool mUploadPending = false;
    bool mOpaque = false;
};
