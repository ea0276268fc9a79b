#pragma once

#include "renderer/vkdevice/QxVkMemoryAllocator.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <vulkan/vulkan.h>

class QxGraphicsObject;
class QxVkContext;

// What a surface offers: capabilities, formats (format and colour space) and present modes.
struct QxVkSwapChainSupportDetails
{
    VkSurfaceCapabilitiesKHR capabilities{};
    std::vector<VkSurfaceFormatKHR> formats;
    std::vector<VkPresentModeKHR> presentModes;
};

// The images the context draws into, one frame slot per image: a real swapchain of the context's window
// surface, or, when the context has no surface, an offscreen target of images this wrapper owns. The
// offscreen target hands its images out in turn; presenting one makes it readable (transfer source layout)
// for the context's frame read-back.
//
// Besides the images and their views, the wrapper owns the multisampled colour image (only when the context
// draws with more than one sample), one framebuffer per image and the per-slot synchronisation objects and
// resource lists that the frame cycle indexes by slot. Render thread only.
class QxVkSwapchainWrapper
{
public:
    QxVkSwapchainWrapper();
    QxVkSwapchainWrapper(const QxVkSwapchainWrapper&) = delete;
    QxVkSwapchainWrapper& operator=(const QxVkSwapchainWrapper&) = delete;
    ~QxVkSwapchainWrapper();

    // Makes the swapchain (or the offscreen images) at the context's current layer size and every per-image
    // object. False when no image could be made (zero size, refused swapchain): the wrapper then has no
    // frame slot, and the frame cycle reports no frame until a rebuild succeeds.
    bool init(QxVkContext& context);

    static QxVkSwapChainSupportDetails querySwapChainSupport(VkPhysicalDevice device, VkSurfaceKHR surface);
    // B8G8R8A8_UNORM with SRGB_NONLINEAR when offered, else the first offered, else UNDEFINED.
    static VkSurfaceFormatKHR chooseSwapSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& formats);
    // MAILBOX when offered, else FIFO (always offered).
    static VkPresentModeKHR chooseSwapPresentMode(const std::vector<VkPresentModeKHR>& modes);
    // The surface's current extent; when the surface leaves it to the swapchain (width all ones), `wanted`
    // clamped to the surface's minimum and maximum extent.
    static VkExtent2D chooseSwapExtent(const VkSurfaceCapabilitiesKHR& capabilities, VkExtent2D wanted);
    // minImageCount + 1, lowered to maxImageCount when that is non-zero and smaller.
    static uint32_t chooseImageCount(const VkSurfaceCapabilitiesKHR& capabilities);

    void createColorBuffer(QxVkContext& context);
    void createFrameBuffers(QxVkContext& context);
    // Waits for the device, then cleanup, init, createFrameBuffers; the context's depth buffer must fit the
    // new extent (the frame cycle's rebuild also remakes the depth buffer).
    void recreate(QxVkContext& context);

    // The next image: index and a result as vkAcquireNextImageKHR gives it. The offscreen target answers
    // VK_ERROR_OUT_OF_DATE_KHR without images and VK_SUBOPTIMAL_KHR when the layer's size no longer matches.
    // On success or suboptimal, `signal` is signalled once the image may be drawn.
    VkResult acquireNextImage(QxVkContext& context, VkSemaphore signal, uint32_t& imageIndex);
    // Presents image `imageIndex` once `wait` is signalled. The offscreen target only consumes `wait` and
    // remembers the image as the last presented one.
    VkResult present(QxVkContext& context, VkSemaphore wait, uint32_t imageIndex);

    bool isOffscreen() const { return mOffscreen; }
    uint32_t getImageCount() const { return static_cast<uint32_t>(mImages.size()); }
    // The layout the render pass leaves the drawn image in: present source, or transfer source offscreen.
    VkImageLayout getPresentLayout() const;

    // Sizes the per-slot resource lists to `count` slots. Slots that go away release their staging resources
    // and references first; call only while the device is idle.
    void resizeSlotLists(uint32_t count);

    void cleanup();

    VkDevice mDevice = VK_NULL_HANDLE;
    VkSwapchainKHR mSwapchain = VK_NULL_HANDLE;
    std::vector<VkImage> mImages;
    VkFormat mImageFormat = VK_FORMAT_UNDEFINED;
    VkExtent2D mExtent{0, 0};
    VkImage mColorImage = VK_NULL_HANDLE;
    QxVkAllocation mColorImageMemory;
    VkImageView mColorImageView = VK_NULL_HANDLE;
    std::vector<VkImageView> mImageViews;
    std::vector<VkFramebuffer> mFramebuffers;
    std::vector<VkSemaphore> mRenderSemaphores;
    std::vector<VkSemaphore> mTransferSemaphores;
    std::vector<VkSemaphore> mImageAvailSemaphores;
    // One per slot, made signalled; the slot's draw submission signals it.
    std::vector<VkFence> mFences;
    // One per image: the fence of the slot that last drew into it, or null; not owned.
    std::vector<VkFence> mImagesInFlight;
    // Per slot: the back-end objects the slot's frame used, kept alive until the slot comes round again.
    std::vector<std::vector<std::shared_ptr<QxGraphicsObject>>> mInFlightResources;
    // Per slot: the objects made while the slot was recorded; their staging resources are released when the
    // slot comes round again. Survives cleanup.
    std::vector<std::vector<std::shared_ptr<QxGraphicsObject>>> mPendingStagingReleases;

    // The offscreen target: its own images and their memory, the next image to hand out and the image
    // presented last (all ones before the first present).
    std::vector<QxVkAllocation> mOffscreenImageMemories;
    uint32_t mNextOffscreenImage = 0;
    uint32_t mLastPresentedImage = UINT32_MAX;

private:
    QxVkContext* mContext = nullptr;
    bool mOffscreen = false;
};
