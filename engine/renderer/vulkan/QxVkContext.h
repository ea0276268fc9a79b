#pragma once

#include "renderer/vkdevice/QxVkDeviceChoice.h"
#include "renderer/vkdevice/QxVkMemoryAllocator.h"
#include "renderer/vulkan/QxVkContextSettings.h"
#include "renderer/vulkan/QxVkPipelineKey.h"
#include "renderer/vulkan/QxVkSwapchainWrapper.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <vulkan/vulkan.h>

class QxRenderCamera;
class QxGraphicsObject;
class QxVertexFormat;
class QxVkPipelineWrapper;
class QxVkRenderState;
class QxVkXcbWindow;

namespace platform {
class View;
}

// The handles of the frame being recorded, filled by QxVkContext::acquireNextFrame. Before the first frame,
// and after an acquire that produced no frame, the indices are all ones and the handles null.
struct QxVkFrameData
{
    uint32_t mInFlightFrame = UINT32_MAX;
    uint32_t mImageIndex = UINT32_MAX;
    VkFramebuffer mFramebuffer = VK_NULL_HANDLE;
    // The slot's fence: the frame's draw submission must signal it.
    VkFence mFence = VK_NULL_HANDLE;
    // Signalled when the image may be drawn; the frame's first submission waits for it. Null offscreen.
    VkSemaphore mImageAvailSemaphore = VK_NULL_HANDLE;
    // Free for a caller that submits the transfers apart from the draws; the renderer submits both at once.
    VkSemaphore mTransferSemaphore = VK_NULL_HANDLE;
    // Signalled by the draw submission; the present waits for it. Null offscreen.
    VkSemaphore mRenderSemaphore = VK_NULL_HANDLE;
    // Uploads and layout transitions of the frame.
    VkCommandBuffer mTransferCommandBuffer = VK_NULL_HANDLE;
    VkCommandBuffer mDrawCommandBuffer = VK_NULL_HANDLE;
    // The slot's camera uniform buffers (128 bytes: projection, then view).
    VkBuffer mCameraUbo = VK_NULL_HANDLE;
    VkBuffer mGUICameraUbo = VK_NULL_HANDLE;
    VkBuffer mSkyCameraUbo = VK_NULL_HANDLE;
    // Counts the frames given (from 1); 0 when there is no frame. What a frame recorded is in use until the
    // slot comes round: a descriptor set bound in the frame of this number may not be written again.
    uint64_t mFrameSerial = 0;
};

// The Vulkan back end's owner of everything that belongs to the device rather than to one drawn object:
// instance, surface (a window of the host's view, or none for the offscreen target), physical and logical
// device with their queues, the swapchain wrapper, command pool and per-slot command buffers, the render
// pass, the depth buffer, the camera uniform buffers, the blank image, the device-memory allocator and the
// data of the frame being recorded.
//
// An offscreen context without the validation layer takes its instance and device from QxVkDevicePool when
// one is kept idle there, and gives them back at cleanup instead of destroying them; everything else it makes
// is its own and destroyed at cleanup. The device's pipeline cache (QxVkContextSettings::mPipelineCacheFile)
// goes with the device.
//
// Set-up runs completely in the constructor. When a step fails (no device qualifies, no surface) the
// context stays without a device: isValid() is false, every later step is skipped, acquireNextFrame never
// gives a frame, and cleanup is safe. Nothing here throws.
//
// A frame: acquireNextFrame (slot s chosen in turn, its fence waited for, image acquired, command buffers
// reset, getFrameData() filled), then the renderer records into the frame's command buffers, submits them
// (the draw submission signals the frame's fence and render semaphore), then presentFrame. A slot's objects
// are reused only after its fence has signalled. The swapchain and what follows its extent are rebuilt when
// the surface changes (the renderer calls setSwapchainDirty on every viewport change).
//
// The state is the context's own: the other back-end classes read its handles through the accessors and
// change it only through the operations below. Render thread only; no locks.
class QxVkContext
{
public:
    // `layer` is the host's platform::View (its bounds times its content scale give the drawable size), or
    // null for a context without a size (no frame slots until a layer size exists).
    explicit QxVkContext(void* layer, const QxVkContextSettings& settings = QxVkContextSettings());
    QxVkContext(const QxVkContext&) = delete;
    QxVkContext& operator=(const QxVkContext&) = delete;
    ~QxVkContext();

    // A device, its queues, the render pass and the command pool exist.
    bool isValid() const;
    bool isOffscreen() const { return mSurface == VK_NULL_HANDLE; }
    const QxVkContextSettings& getSettings() const { return mSettings; }
    // The offscreen target's smallest image count (QxVkContextSettings::mOffscreenMinImageCount, at least 1)
    // from the next swapchain rebuild on.
    void setOffscreenMinImageCount(uint32_t count);
    // The drawable size in pixels the layer asks for now ((0, 0) without a layer).
    VkExtent2D getLayerExtent() const;
    // Frame slots: the swapchain's image count (0 while it has no images).
    uint32_t getFrameSlotCount() const { return mSwapchain.getImageCount(); }

    // ---- What set-up made; null handles where it stopped before them ----
    // The instance's extensions and layers, and the device's extensions, as asked for at creation.
    const std::vector<const char*>& getInstanceExtensions() const { return mInstanceExtensions; }
    const std::vector<const char*>& getValidationLayers() const { return mValidationLayers; }
    const std::vector<const char*>& getDeviceExtensions() const { return mDeviceExtensions; }
    // Made only with the validation layer.
    VkDebugUtilsMessengerEXT getDebugMessenger() const { return mDebugMessenger; }
    VkSurfaceKHR getSurface() const { return mSurface; }
    VkPhysicalDevice getPhysicalDevice() const { return mPhysicalDevice; }
    const QxVkQueueFamilyIndices& getQueueFamilies() const { return mQueueFamilyIndices; }
    VkDevice getDevice() const { return mDevice; }
    // The device's pipeline cache (null when it could not be made): every pipeline is made through it.
    VkPipelineCache getPipelineCache() const { return mPipelineCache; }
    // Whether the instance and device go back to QxVkDevicePool at cleanup; true also when they came from it.
    bool isDeviceShared() const { return mDeviceShared; }
    // What the device was made with of the features the pipelines use (sample-rate shading, non-solid fill).
    const VkPhysicalDeviceFeatures& getEnabledFeatures() const { return mDeviceFeatures; }
    VkQueue getGraphicsQueue() const { return mGraphicsQueue; }
    VkQueue getPresentQueue() const { return mPresentQueue; }
    // The colour and depth sample count of the render pass.
    VkSampleCountFlagBits getSampleCount() const { return mMsaaSamples; }
    VkRenderPass getRenderPass() const { return mRenderPass; }
    // The pool of the per-slot command buffers (made resettable, on the graphics family).
    VkCommandPool getCommandPool() const { return mCommandPool; }
    const QxVkMemoryAllocator& getAllocator() const { return mAllocator; }
    // The frame images (their slot lists are changed through keepForSlot, keepStagingForSlot and
    // releaseSlotObjects).
    const QxVkSwapchainWrapper& getSwapchain() const { return mSwapchain; }
    // The size of the frame images: the swapchain's extent.
    VkExtent2D getFrameExtent() const { return mSwapchain.mExtent; }
    // The depth buffer shared by every slot; remade by each rebuild.
    VkImage getDepthImage() const { return mDepthImage; }
    VkImageView getDepthImageView() const { return mDepthImageView; }
    // What a state set without a texture samples: a 1 x 1 image, its view and a linear repeating sampler.
    VkImage getBlankImage() const { return mBlankImage; }
    VkImageView getBlankImageView() const { return mBlankImageView; }
    VkSampler getBlankSampler() const { return mBlankSampler; }
    // The per-slot command buffers, indexed by slot.
    const std::vector<VkCommandBuffer>& getTransferCommandBuffers() const { return mTransferCommandBuffers; }
    const std::vector<VkCommandBuffer>& getDrawCommandBuffers() const { return mDrawCommandBuffers; }
    // The three camera uniform buffers of each slot (see updateCameraUbos).
    enum CameraBuffer
    {
        eSceneCamera,
        eGUICamera,
        eSkyCamera
    };
    // The buffers of the kind, indexed by slot.
    const std::vector<VkBuffer>& getCameraBuffers(CameraBuffer kind) const;
    // The host-visible 128 bytes of the slot's buffer of the kind; null for a slot without one.
    const void* getCameraBlock(CameraBuffer kind, uint32_t slot) const;
    // The product projection x view (column-major, in double) of the buffers of the kind updateCameraUbos last
    // wrote; the identity before.
    const double* getCameraProduct(CameraBuffer kind) const { return mCameraProducts[kind]; }

    // Device-level helpers. The create helpers return false, leave null handles and log one line when a
    // step fails; what they made is then destroyed again.
    VkFormat findSupportedFormat(const std::vector<VkFormat>& candidates, VkImageTiling tiling,
                                 VkFormatFeatureFlags features);
    VkFormat findDepthFormat();
    // The offscreen target's colour format: B8G8R8A8_UNORM as a window surface would give, else R8G8B8A8_UNORM.
    VkFormat findOffscreenFormat();
    static bool hasStencilComponent(VkFormat format);
    // None when no memory type qualifies.
    std::optional<uint32_t> findMemoryType(uint32_t typeFilter, VkMemoryPropertyFlags properties);
    bool createBuffer(VkDeviceSize size, VkBufferUsageFlags usage, VkMemoryPropertyFlags properties,
                      VkBuffer& buffer, QxVkAllocation& memory);
    bool createImage(uint32_t width, uint32_t height, uint32_t mipLevels, VkSampleCountFlagBits samples,
                     VkFormat format, VkImageTiling tiling, VkImageUsageFlags usage,
                     VkMemoryPropertyFlags properties, VkImage& image, QxVkAllocation& memory);
    VkImageView createImageView(VkImage image, VkFormat format, VkImageAspectFlags aspectFlags,
                                uint32_t mipLevels);
    bool createCubeImage(uint32_t width, uint32_t height, VkFormat format, VkImageTiling tiling,
                         VkImageUsageFlags usage, VkMemoryPropertyFlags properties, VkImage& image,
                         QxVkAllocation& memory);
    VkImageView createCubeImageView(VkImage image, VkFormat format, VkImageAspectFlags aspectFlags);
    // Destroy what the helpers made and null the handles; null handles are ignored.
    void destroyBuffer(VkBuffer& buffer, QxVkAllocation& memory);
    void destroyImage(VkImage& image, QxVkAllocation& memory);

    // Writes the three camera buffers of the current slot: scene (C x zero-to-one projection, view), GUI
    // (C, identity), sky (C x fixed-depth projection, view rotation); C = diag(1, -1, 1, 1) turns the
    // engine's y-up clip space into Vulkan's. Call after a successful acquireNextFrame.
    void updateCameraUbos(QxRenderCamera& camera);
    // Records one image barrier into the frame's transfer command buffer. The pairs: undefined to transfer
    // destination, undefined to shader read-only, transfer destination to shader read-only, undefined to
    // depth-stencil attachment. Another pair records nothing and returns false.
    bool transitionImageLayout(VkImage image, VkFormat format, VkImageLayout oldLayout, VkImageLayout newLayout,
                               uint32_t layerCount, VkImageAspectFlags aspectMask, uint32_t levelCount);
    // Records, into the frame's transfer command buffer once it is begun, the first layouts of the context's
    // own images that still need one: the depth image's attachment layout (again after each rebuild, which
    // makes a new depth image) and the blank image's shader-read layout (once). Either counts as done from
    // then on; false when one of them could not be recorded (no frame).
    bool recordInitialLayouts();
    bool isDepthLayoutReady() const { return mDepthLayoutReady; }
    bool isBlankLayoutReady() const { return mBlankLayoutReady; }

    // The pipeline cache (QxVkContextPipelines.cpp). findPipeline gives the pipeline of the render state's
    // current state set, the vertex format and the primitive type (QxGeometry::Type), made on the first draw
    // with its key and kept until cleanup, or null when there is none to draw with: no state set or
    // format, a program not (yet) realised as a Vulkan program (not kept: asked again at the next draw), or a
    // key refused or a pipeline that failed (kept, so reported once). `idle` (QxVkPipelineKey::IdleStep) names
    // the steps the draw's values leave with nothing to do: the key drops them while pipeline variants are on.
    // Render thread only.
    QxVkPipelineWrapper* findPipeline(const QxVkRenderState* state, const QxVertexFormat* format, int type,
                                      unsigned idle = 0);
    // On (the default), pipelines leave out the steps a draw's values make idle; off, every draw of a state set
    // runs its full pipeline (to compare the two).
    void setPipelineVariants(bool on) { mPipelineVariants = on; }
    // The keys kept, failed ones included.
    size_t getPipelineCount() const { return mPipelines.size(); }
    // The keys of the pipelines made so far, in the cache's order.
    std::vector<QxVkPipelineKey> getPipelineKeys() const;
    // 64 bytes of zeros, the vertex buffer of the stand-in inputs (see QxVkPipelineWrapper); made on first
    // use, null when it cannot be made.
    VkBuffer getStandInVertexBuffer();

    // What the frame cycle does after an acquire result: draw on the image, rebuild the swapchain first
    // (out of date; suboptimal or another failure while the swapchain is dirty), or give no frame.
    enum AcquireAction
    {
        eAcquireDraw,
        eAcquireRebuild,
        eAcquireNoFrame
    };
    static AcquireAction chooseAcquireAction(VkResult result, bool swapchainDirty);

    // Starts a frame. False when there is no frame to draw (no device, no swapchain image, an acquire that
    // failed even after a rebuild): the frame data is then cleared (indices all ones, handles null) and the
    // caller records and submits nothing. The slot's fence is reset only when a frame is given.
    bool acquireNextFrame();
    // The handles of the frame being recorded.
    const QxVkFrameData& getFrameData() const { return mFrameData; }
    // Presents the frame's image after its render semaphore; rebuilds when the surface is out of date.
    void presentFrame();
    // The next acquire that does not plainly succeed rebuilds the swapchain.
    void setSwapchainDirty() { mSwapchainDirty = true; }
    bool isSwapchainDirty() const { return mSwapchainDirty; }
    // Waits for the device, then remakes the swapchain, depth buffer, framebuffers and render pass at the
    // layer's current size; per-slot objects follow a changed image count. False when no image exists.
    bool rebuildSwapchain();

    // The slot lists of the frame cycle; a slot without a list (out of range) is ignored. keepForSlot holds
    // a reference to an object the slot's frame uses until the slot comes round again; keepStagingForSlot
    // has an object made while the slot was recorded release its staging resources then. releaseSlotObjects
    // is that moment: the slot's last frame has finished (its fence waited for).
    void keepForSlot(uint32_t slot, std::shared_ptr<QxGraphicsObject> object);
    void keepStagingForSlot(uint32_t slot, std::shared_ptr<QxGraphicsObject> object);
    void releaseSlotObjects(uint32_t slot);

    // The image presented last, as tightly packed RGBA8 rows, top row first. Waits for the device. False
    // (nothing written) before the first present or on a window surface, whose images belong to the
    // presentation engine once presented.
    bool readLastFrame(std::vector<unsigned char>& rgba, uint32_t& width, uint32_t& height);

    // Destroys everything in reverse order of creation; a second call does nothing.
    void cleanup();

private:
    // Device set-up, in this order (the Linux part, renderer/vulkan/linux, makes the instance and the surface).
    void createInstance();
    void createSurface(void* layer);
    void pickPhysicalDevice();
    void createLogicalDevice();
    // Destroys the surface, the messenger and the instance, and closes the window (the Linux part).
    void destroyInstance();
    // Takes the pool's idle instance and device of this context's kind (offscreen or presenting; contexts
    // without validation share); true when it did, and the set-up steps that make them are skipped. A window's
    // context makes its surface on the kept instance and gives the device back when it cannot present there.
    bool adoptPooledDevice();
    // The device's pipeline cache, with the saved file's content when it is the device's own.
    void createPipelineCache();
    // After everything else made on the device is gone: the device (and its instance) back to the pool, or
    // its pipeline cache saved and destroyed and the device destroyed.
    void releaseDevice();
    int rateDeviceSuitability(VkPhysicalDevice device, VkSurfaceKHR surface);
    QxVkQueueFamilyIndices findQueueFamilies(VkPhysicalDevice device, VkSurfaceKHR surface);
    bool checkDeviceExtensionSupport(VkPhysicalDevice device);
    VkSampleCountFlagBits getMaxUsableSampleCount();

    // Frame cycle and per-frame resources.
    void createRenderPasses();
    void recreateRenderPasses();
    void cleanupRenderPasses();
    void createDepthBuffer();
    void cleanupDepthBuffer();
    void createCommandPool();
    // Sizes the per-slot command buffers to the frame slot count (keeping existing ones).
    void createCommandBuffers();
    void createCameraUbos();
    void cleanupCameraUbos();
    void recreateCameraUbos();
    void createBlankImage();
    // A new wrapper for the key, built from `format` (the format it was derived from).
    std::shared_ptr<QxVkPipelineWrapper> createPipeline(const QxVkPipelineKey& key, const QxVertexFormat& format);

    bool noFrame();
    // Lets an image-available semaphore whose acquire succeeded be waited for, so that a rebuild may destroy it.
    void consumeSemaphore(VkSemaphore semaphore);
    void resizeSlotObjects(uint32_t count);
    // The image of `info` (its sharing mode and initial layout filled in here) in sub-allocated memory; false,
    // nothing left behind, when any step fails.
    bool createImageMemory(VkImageCreateInfo& info, VkMemoryPropertyFlags properties, const char* function,
                           VkImage& image, QxVkAllocation& memory);
    VkImageView createView(VkImage image, VkImageViewType type, VkFormat format,
                           const VkImageSubresourceRange& range, const char* function);

    QxVkContextSettings mSettings;
    platform::View* mLayer = nullptr;
    std::unique_ptr<QxVkXcbWindow> mWindow;
    std::vector<const char*> mInstanceExtensions;
    std::vector<const char*> mDeviceExtensions;
    std::vector<const char*> mValidationLayers;
    VkInstance mInstance = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT mDebugMessenger = VK_NULL_HANDLE;
    VkSurfaceKHR mSurface = VK_NULL_HANDLE;
    VkPhysicalDevice mPhysicalDevice = VK_NULL_HANDLE;
    QxVkQueueFamilyIndices mQueueFamilyIndices;
    VkDevice mDevice = VK_NULL_HANDLE;
    VkPipelineCache mPipelineCache = VK_NULL_HANDLE;
    // The pipeline cache's size when it was loaded or last saved (QxVkDevicePool::Device::mPipelineCacheSaved).
    size_t mPipelineCacheSaved = 0;
    bool mDeviceShared = false;
    VkPhysicalDeviceFeatures mDeviceFeatures{};
    VkQueue mGraphicsQueue = VK_NULL_HANDLE;
    VkQueue mPresentQueue = VK_NULL_HANDLE;
    QxVkMemoryAllocator mAllocator;
    VkRenderPass mRenderPass = VK_NULL_HANDLE;
    QxVkSwapchainWrapper mSwapchain;
    VkCommandPool mCommandPool = VK_NULL_HANDLE;
    std::vector<VkCommandBuffer> mTransferCommandBuffers;
    std::vector<VkCommandBuffer> mDrawCommandBuffers;
    QxVkFrameData mFrameData;
    uint64_t mCurrentInFlightFrame = UINT64_MAX;
    std::vector<VkBuffer> mCameraUbos;
    std::vector<QxVkAllocation> mCameraUboMemories;
    std::vector<VkBuffer> mGUICameraUbos;
    std::vector<QxVkAllocation> mGUICameraUboMemories;
    std::vector<VkBuffer> mSkyCameraUbos;
    std::vector<QxVkAllocation> mSkyCameraUboMemories;
    double mCameraProducts[3][16] = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                                     {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                                     {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    VkImage mDepthImage = VK_NULL_HANDLE;
    QxVkAllocation mDepthImageMemory;
    VkImageView mDepthImageView = VK_NULL_HANDLE;
    VkImage mBlankImage = VK_NULL_HANDLE;
    QxVkAllocation mBlankImageMemory;
    VkImageView mBlankImageView = VK_NULL_HANDLE;
    VkSampler mBlankSampler = VK_NULL_HANDLE;
    VkFormat mDepthFormat = VK_FORMAT_UNDEFINED;
    VkSampleCountFlagBits mMsaaSamples = VK_SAMPLE_COUNT_1_BIT;
    std::map<QxVkPipelineKey, std::shared_ptr<QxVkPipelineWrapper>> mPipelines;
    bool mPipelineVariants = true;
    VkBuffer mStandInVertexBuffer = VK_NULL_HANDLE;
    QxVkAllocation mStandInVertexMemory;
    // Frames given so far (see QxVkFrameData::mFrameSerial).
    uint64_t mFrameCount = 0;
    // Set once the depth image's move to its attachment layout is recorded; a rebuild clears it.
    bool mDepthLayoutReady = false;
    // Set once the blank image's move to the shader-read layout is recorded.
    bool mBlankLayoutReady = false;
    bool mSwapchainDirty = false;
    // Set when a set-up step needed for a device failed (no window surface although one was asked for).
    bool mSetupFailed = false;
};
