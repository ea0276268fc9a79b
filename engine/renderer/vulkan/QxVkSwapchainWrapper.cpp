/*
 * Makes, hands out and tears down the images a frame is drawn into, taken from a Vulkan swapchain
 * or created here as offscreen images. init picks format, extent and image count, then builds the
 * views, semaphores and fences per image; createFrameBuffers comes after it because it needs the
 * context's render pass and depth view. acquireNextImage and present then serve frames, and
 * offscreen they imitate the swapchain calls with queue submissions that carry no commands.
 * recreate waits for the device, tears down and builds again. A null mDevice marks a wrapper whose
 * cleanup has nothing to destroy.
 */
#include "renderer/vulkan/QxVkSwapchainWrapper.h"

#include "renderer/QxGraphicsObject.h"
#include "renderer/vkdevice/QxVkCheckResult.h"
#include "renderer/vulkan/QxVkContext.h"

#include <algorithm>

namespace {

const char* const gFile = "engine/renderer/vulkan/QxVkSwapchainWrapper";

} // namespace

QxVkSwapchainWrapper::QxVkSwapchainWrapper() = default;

// cleanup destroys through mContext and mDevice, so the context and its device must outlive the
// wrapper unless cleanup has already run; the null mDevice it leaves turns this second call into
// little more than a return.
QxVkSwapchainWrapper::~QxVkSwapchainWrapper()
{
    cleanup();
    // Dropped without releasing staging resources: the context released what needed a device.
    mPendingStagingReleases.clear();
    mInFlightResources.clear();
}

// The two lists follow Vulkan's two-call pattern: a call with a null array yields the count, a
// second one fills the array sized to it. A count of zero leaves the list empty, which the choose
// functions accept.
QxVkSwapChainSupportDetails QxVkSwapchainWrapper::querySwapChainSupport(VkPhysicalDevice device,
                                                                        VkSurfaceKHR surface)
{
    QxVkSwapChainSupportDetails details;
    vkGetPhysicalDeviceSurfaceCapabilitiesKHR(device, surface, &details.capabilities);
    uint32_t count = 0;
    vkGetPhysicalDeviceSurfaceFormatsKHR(device, surface, &count, nullptr);
    if (count != 0) {
        details.formats.resize(count);
        vkGetPhysicalDeviceSurfaceFormatsKHR(device, surface, &count, details.formats.data());
    }
    // Set back to zero so that the format count cannot size the mode list if the next call writes
    // nothing.
    count = 0;
    vkGetPhysicalDeviceSurfacePresentModesKHR(device, surface, &count, nullptr);
    if (count != 0) {
        details.presentModes.resize(count);
        vkGetPhysicalDeviceSurfacePresentModesKHR(device, surface, &count, details.presentModes.data());
    }
    return details;
}

// With no format at all the result is UNDEFINED, which init takes as a reason to make no
// swapchain.
VkSurfaceFormatKHR QxVkSwapchainWrapper::chooseSwapSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& formats)
{
    for (const VkSurfaceFormatKHR& format : formats) {
        if (format.format == VK_FORMAT_B8G8R8A8_UNORM && format.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR)
            return format;
    }
    if (formats.empty())
        return {VK_FORMAT_UNDEFINED, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
    return formats.front();
}

// MAILBOX replaces a waiting image with a newer one instead of queueing behind it. FIFO needs no
// look at the list because Vulkan requires each surface that can present to support it.
VkPresentModeKHR QxVkSwapchainWrapper::chooseSwapPresentMode(const std::vector<VkPresentModeKHR>& modes)
{
    return std::find(modes.begin(), modes.end(), VK_PRESENT_MODE_MAILBOX_KHR) != modes.end()
               ? VK_PRESENT_MODE_MAILBOX_KHR
               : VK_PRESENT_MODE_FIFO_KHR;
}

VkExtent2D QxVkSwapchainWrapper::chooseSwapExtent(const VkSurfaceCapabilitiesKHR& capabilities, VkExtent2D wanted)
{
    // A width of all ones is Vulkan's sign that the swapchain decides the surface size; testing
    // the width is enough, as both sides carry the value together.
    if (capabilities.currentExtent.width != UINT32_MAX)
        return capabilities.currentExtent;
    // The surface takes its size from the swapchain: the layer's size, within what the surface allows.
    return {std::clamp(wanted.width, capabilities.minImageExtent.width,
                       std::max(capabilities.minImageExtent.width, capabilities.maxImageExtent.width)),
            std::clamp(wanted.height, capabilities.minImageExtent.height,
                       std::max(capabilities.minImageExtent.height, capabilities.maxImageExtent.height))};
}

uint32_t QxVkSwapchainWrapper::chooseImageCount(const VkSurfaceCapabilitiesKHR& capabilities)
{
    // One image above the minimum lowers the chance of waiting for the presentation engine. A
    // maximum of 0 means no limit: minimum 2 gives 3 with maximum 0 or 3, and 2 with maximum 2.
    uint32_t count = capabilities.minImageCount + 1;
    if (capabilities.maxImageCount > 0 && capabilities.maxImageCount < count)
        count = capabilities.maxImageCount;
    return count;
}

VkImageLayout QxVkSwapchainWrapper::getPresentLayout() const
{
    // The render pass's final layout has to agree with what follows the drawing: vkQueuePresentKHR
    // needs the present source layout, a copy out of the image the transfer source one.
    return mOffscreen ? VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL : VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
}

// Expects a new wrapper or one that cleanup has emptied, because the per-image lists are appended
// to. The order matters: images first, then the slot lists sized by their count, then views and
// synchronisation objects, and last the colour buffer, which needs extent and format.
bool QxVkSwapchainWrapper::init(QxVkContext& context)
{
    mContext = &context;
    mDevice = context.getDevice();
    mOffscreen = context.isOffscreen();
    // Indices from an earlier set of images mean nothing for the new set, so both start over.
    mLastPresentedImage = UINT32_MAX;
    mNextOffscreenImage = 0;
    if (mDevice == VK_NULL_HANDLE)
        return false;
    const VkExtent2D wanted = context.getLayerExtent();
    if (mOffscreen) {
        // The offscreen target behaves like a surface whose size is the layer's.
        VkSurfaceCapabilitiesKHR capabilities{};
        // maxImageCount stays 0, so no upper limit applies and the target gets one image more than
        // the setting: a setting of 2 makes 3 images.
        capabilities.minImageCount = context.getSettings().mOffscreenMinImageCount;
        // With the current extent set, chooseSwapExtent returns it directly and the zero minimum
        // and maximum extents are not consulted.
        capabilities.currentExtent = wanted;
        mImageFormat = context.findOffscreenFormat();
        mExtent = chooseSwapExtent(capabilities, wanted);
        if (mExtent.width == 0 || mExtent.height == 0 || mImageFormat == VK_FORMAT_UNDEFINED)
            return false;
        const uint32_t count = chooseImageCount(capabilities);
        for (uint32_t i = 0; i < count; ++i) {
            VkImage image = VK_NULL_HANDLE;
            QxVkAllocation memory;
            // Transfer source usage goes with the layout of getPresentLayout; without it the drawn
            // image could not be copied out for the read-back.
            if (!context.createImage(mExtent.width, mExtent.height, 1, VK_SAMPLE_COUNT_1_BIT, mImageFormat,
                                     VK_IMAGE_TILING_OPTIMAL,
                                     VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT,
                                     VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, image, memory))
                break;
            // Image and memory are appended together, so that index i names a matching pair when
            // cleanup destroys them, even after a loop that stopped halfway.
            mImages.push_back(image);
            mOffscreenImageMemories.push_back(memory);
        }
        // A partial set is not used: cleanup frees the images made so far and leaves the image
        // count at 0, which acquireNextImage answers with out of date.
        if (mImages.size() != count) {
            cleanup();
            return false;
        }
    } else {
        const QxVkSwapChainSupportDetails support =
            querySwapChainSupport(context.getPhysicalDevice(), context.getSurface());
        const VkSurfaceFormatKHR format = chooseSwapSurfaceFormat(support.formats);
        const VkPresentModeKHR presentMode = chooseSwapPresentMode(support.presentModes);
        mImageFormat = format.format;
        mExtent = chooseSwapExtent(support.capabilities, wanted);
        // A minimised window or a view without size has no swapchain until it has a size again.
        if (mExtent.width == 0 || mExtent.height == 0 || wanted.width == 0 || wanted.height == 0 ||
            mImageFormat == VK_FORMAT_UNDEFINED)
            return false;
        VkSwapchainCreateInfoKHR info{};
        info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
        info.surface = context.getSurface();
        info.minImageCount = chooseImageCount(support.capabilities);
        info.imageFormat = format.format;
        info.imageColorSpace = format.colorSpace;
        info.imageExtent = mExtent;
        info.imageArrayLayers = 1;
        info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
        // Both family indices are dereferenced here, so the context must have found a graphics and
        // a present family before init runs.
        const uint32_t families[] = {*context.getQueueFamilies().graphicsFamily,
                                     *context.getQueueFamilies().presentFamily};
        // Concurrent sharing lets two different families use an image without ownership transfers
        // between them. With one family there is nothing to transfer, and exclusive access is the
        // usual faster mode. Vulkan also requires the indices of a concurrent list to be distinct,
        // hence the test.
        if (families[0] != families[1]) {
            info.imageSharingMode = VK_SHARING_MODE_CONCURRENT;
            info.queueFamilyIndexCount = 2;
            info.pQueueFamilyIndices = families;
        } else {
            info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
        }
        info.preTransform = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
        // "Inherit" where the surface offers it, else the first composite mode it does offer.
        info.compositeAlpha = VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR;
        // Asking for a composite mode the surface lacks would make the create call invalid, so the
        // loop takes the first supported one in its order of preference.
        if (!(support.capabilities.supportedCompositeAlpha & info.compositeAlpha)) {
            for (VkCompositeAlphaFlagBitsKHR mode :
                 {VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR, VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR,
                  VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR}) {
                if (support.capabilities.supportedCompositeAlpha & mode) {
                    info.compositeAlpha = mode;
                    break;
                }
            }
        }
        // Without identity support the surface's current transform is used, which means the
        // presentation engine applies no further rotation to the image.
        if (!(support.capabilities.supportedTransforms & info.preTransform))
            info.preTransform = support.capabilities.currentTransform;
        info.presentMode = presentMode;
        info.clipped = VK_TRUE;
        // Null when recreate leads here, because cleanup has destroyed the earlier swapchain by
        // then.
        info.oldSwapchain = mSwapchain;
        // On failure mImages is still empty, so the image count stays 0 and no per-image object is
        // made.
        if (checkVkResult(vkCreateSwapchainKHR(mDevice, &info, nullptr, &mSwapchain), gFile, __LINE__, "init",
                          "vkCreateSwapchainKHR(mDevice, &lSwapchainInfo, nullptr, &mSwapchain)") != VK_SUCCESS) {
            mSwapchain = VK_NULL_HANDLE;
            return false;
        }
        uint32_t count = 0;
        // minImageCount is only a lower bound and the driver may make more images, so the real
        // number is asked for. The images belong to the swapchain and are not destroyed one by
        // one.
        vkGetSwapchainImagesKHR(mDevice, mSwapchain, &count, nullptr);
        mImages.resize(count);
        vkGetSwapchainImagesKHR(mDevice, mSwapchain, &count, mImages.data());
    }

    // The count made, not the one asked for, sets the number of frame slots.
    const uint32_t count = getImageCount();
    // Has to come after mImages is filled. If a rebuild goes from 4 images to 3, the fourth slot's
    // pending staging resources are released here; the first three lists carry over, as cleanup
    // does not touch them.
    resizeSlotLists(count);
    mImageViews.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Each view, semaphore and fence is appended even if its creation failed, so that the
        // lists keep the same length and one index fits them all.
        mImageViews.push_back(context.createImageView(mImages[i], mImageFormat, VK_IMAGE_ASPECT_COLOR_BIT, 1));
        VkSemaphoreCreateInfo lSemaphoreInfo{};
        lSemaphoreInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
        VkSemaphore lImageAvailSemaphore = VK_NULL_HANDLE;
        VkSemaphore lTransferSemaphore = VK_NULL_HANDLE;
        VkSemaphore lRenderSemaphore = VK_NULL_HANDLE;
        checkVkResult(vkCreateSemaphore(mDevice, &lSemaphoreInfo, nullptr, &lImageAvailSemaphore), gFile, __LINE__,
                      "init", "vkCreateSemaphore(mDevice, &lSemaphoreInfo, nullptr, &lImageAvailSemaphore)");
        checkVkResult(vkCreateSemaphore(mDevice, &lSemaphoreInfo, nullptr, &lTransferSemaphore), gFile, __LINE__,
                      "init", "vkCreateSemaphore(mDevice, &lSemaphoreInfo, nullptr, &lTransferSemaphore)");
        checkVkResult(vkCreateSemaphore(mDevice, &lSemaphoreInfo, nullptr, &lRenderSemaphore), gFile, __LINE__,
                      "init", "vkCreateSemaphore(mDevice, &lSemaphoreInfo, nullptr, &lRenderSemaphore)");
        mImageAvailSemaphores.push_back(lImageAvailSemaphore);
        mTransferSemaphores.push_back(lTransferSemaphore);
        mRenderSemaphores.push_back(lRenderSemaphore);
        VkFenceCreateInfo fenceInfo{};
        fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
        // A slot that has never been submitted must not block the first wait on its fence, which
        // would otherwise have nothing to signal it.
        fenceInfo.flags = VK_FENCE_CREATE_SIGNALED_BIT;
        VkFence fence = VK_NULL_HANDLE;
        checkVkResult(vkCreateFence(mDevice, &fenceInfo, nullptr, &fence), gFile, __LINE__, "init",
                      "vkCreateFence(mDevice, &lFenceInfo, nullptr, &lFence)");
        mFences.push_back(fence);
    }
    // Null means that no slot has drawn into the image yet, so there is no fence to wait for
    // before its first use.
    mImagesInFlight.assign(count, VK_NULL_HANDLE);
    createColorBuffer(context);
    return count > 0;
}

// One multisampled image serves all framebuffers, since its samples are only needed within a
// render pass. It takes the swapchain's format, as a resolve requires, and TRANSIENT_ATTACHMENT
// tells the driver that its contents need not be kept. If the image or view cannot be made,
// mColorImageView stays null and createFrameBuffers stops early.
void QxVkSwapchainWrapper::createColorBuffer(QxVkContext& context)
{
    // With one sample the render pass draws straight into the swapchain image.
    if (context.getSampleCount() == VK_SAMPLE_COUNT_1_BIT || mExtent.width == 0 || mExtent.height == 0)
        return;
    if (context.createImage(mExtent.width, mExtent.height, 1, context.getSampleCount(), mImageFormat,
                            VK_IMAGE_TILING_OPTIMAL,
                            VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSIENT_ATTACHMENT_BIT,
                            VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, mColorImage, mColorImageMemory))
        mColorImageView = context.createImageView(mColorImage, mImageFormat, VK_IMAGE_ASPECT_COLOR_BIT, 1);
}

// Call after init and once the render pass and a depth view of at least mExtent exist. Old handles
// are overwritten rather than destroyed, so cleanup must have run before a second call. The list
// always gets one entry per view, null where no framebuffer could be made.
void QxVkSwapchainWrapper::createFrameBuffers(QxVkContext& context)
{
    mFramebuffers.assign(mImageViews.size(), VK_NULL_HANDLE);
    if (context.getRenderPass() == VK_NULL_HANDLE || context.getDepthImageView() == VK_NULL_HANDLE)
        return;
    const bool multisampled = context.getSampleCount() != VK_SAMPLE_COUNT_1_BIT;
    if (multisampled && mColorImageView == VK_NULL_HANDLE)
        return;
    for (size_t i = 0; i < mImageViews.size(); ++i) {
        // The order of the views must match the attachment order of the render pass: colour, depth
        // and, when multisampled, the one-sample swapchain image as the last. With one sample the
        // swapchain image itself takes the colour place.
        const VkImageView multisampledViews[] = {mColorImageView, context.getDepthImageView(), mImageViews[i]};
        const VkImageView singleViews[] = {mImageViews[i], context.getDepthImageView()};
        VkFramebufferCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
        info.renderPass = context.getRenderPass();
        info.attachmentCount = multisampled ? 3 : 2;
        info.pAttachments = multisampled ? multisampledViews : singleViews;
        info.width = mExtent.width;
        info.height = mExtent.height;
        info.layers = 1;
        if (checkVkResult(vkCreateFramebuffer(mDevice, &info, nullptr, &mFramebuffers[i]), gFile, __LINE__,
                          "createFrameBuffers",
                          "vkCreateFramebuffer(mDevice, &lFramebufferInfo, nullptr, &mFramebuffers[i])") !=
            VK_SUCCESS)
            mFramebuffers[i] = VK_NULL_HANDLE;
    }
}

// The wait comes first because cleanup destroys fences, semaphores and views that submitted frames
// may still use. After a failed init there are no views, so createFrameBuffers just leaves an
// empty list.
void QxVkSwapchainWrapper::recreate(QxVkContext& context)
{
    if (mDevice != VK_NULL_HANDLE)
        vkDeviceWaitIdle(mDevice);
    cleanup();
    init(context);
    createFrameBuffers(context);
}

VkResult QxVkSwapchainWrapper::acquireNextImage(QxVkContext& context, VkSemaphore signal, uint32_t& imageIndex)
{
    // This also keeps the offscreen modulo below from dividing by an image count of zero.
    if (mImages.empty())
        return VK_ERROR_OUT_OF_DATE_KHR;
    // UINT64_MAX waits without a time limit. The raw result goes to the caller, who has to handle
    // out of date and suboptimal itself.
    if (!mOffscreen)
        return vkAcquireNextImageKHR(mDevice, mSwapchain, UINT64_MAX, signal, VK_NULL_HANDLE, &imageIndex);
    const VkExtent2D wanted = context.getLayerExtent();
    if (wanted.width == 0 || wanted.height == 0)
        return VK_ERROR_OUT_OF_DATE_KHR;
    // Images go out in turn: with three of them the indices run 0, 1, 2, 0. The counter moves on
    // even if the submission below fails.
    imageIndex = mNextOffscreenImage;
    mNextOffscreenImage = (mNextOffscreenImage + 1) % getImageCount();
    // The image is free once the frame that last drew into it is done, which the frame cycle's image fence
    // ensures; a semaphore asked for is signalled at once, in queue order.
    if (signal == VK_NULL_HANDLE)
        return wanted.width == mExtent.width && wanted.height == mExtent.height ? VK_SUCCESS : VK_SUBOPTIMAL_KHR;
    // A submission without command buffers does nothing but signal the semaphore, so the frame's
    // draw submission can wait on it just as after a real acquire.
    VkSubmitInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    info.signalSemaphoreCount = 1;
    info.pSignalSemaphores = &signal;
    const VkResult result =
        checkVkResult(vkQueueSubmit(context.getGraphicsQueue(), 1, &info, VK_NULL_HANDLE), gFile, __LINE__,
                      "acquireNextImage", "vkQueueSubmit(mGraphicsQueue, 1, &lSignalInfo, VK_NULL_HANDLE)");
    // The semaphore will not be signalled in this case, so the caller must not submit work that
    // waits on it.
    if (result != VK_SUCCESS)
        return result;
    return wanted.width == mExtent.width && wanted.height == mExtent.height ? VK_SUCCESS : VK_SUBOPTIMAL_KHR;
}

VkResult QxVkSwapchainWrapper::present(QxVkContext& context, VkSemaphore wait, uint32_t imageIndex)
{
    // The result is returned as it is, because out of date and suboptimal are ordinary answers
    // here that call for a rebuild.
    if (!mOffscreen) {
        VkPresentInfoKHR info{};
        info.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
        info.waitSemaphoreCount = 1;
        info.pWaitSemaphores = &wait;
        info.swapchainCount = 1;
        info.pSwapchains = &mSwapchain;
        info.pImageIndices = &imageIndex;
        return vkQueuePresentKHR(context.getPresentQueue(), &info);
    }
    // Offscreen, the present only consumes the render semaphore, if any: the image stays in the transfer
    // source layout the render pass left it in, ready to be read back.
    if (wait == VK_NULL_HANDLE) {
        mLastPresentedImage = imageIndex;
        return VK_SUCCESS;
    }
    // A binary semaphore must be waited on before it may be signalled again, so even an offscreen
    // present needs a submission that takes the signal away.
    const VkPipelineStageFlags stage = VK_PIPELINE_STAGE_ALL_COMMANDS_BIT;
    VkSubmitInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    info.waitSemaphoreCount = 1;
    info.pWaitSemaphores = &wait;
    info.pWaitDstStageMask = &stage;
    const VkResult result =
        checkVkResult(vkQueueSubmit(context.getPresentQueue(), 1, &info, VK_NULL_HANDLE), gFile, __LINE__,
                      "present", "vkQueueSubmit(mPresentQueue, 1, &lWaitInfo, VK_NULL_HANDLE)");
    // After a failed submission the index of the earlier present stays in place.
    if (result == VK_SUCCESS)
        mLastPresentedImage = imageIndex;
    return result;
}

void QxVkSwapchainWrapper::resizeSlotLists(uint32_t count)
{
    // Surplus slots go from the back, each object releasing its staging resources before its
    // reference is dropped. Shrinking from 4 slots to 3 handles only the last list; null entries
    // are skipped.
    while (mPendingStagingReleases.size() > count) {
        for (const std::shared_ptr<QxGraphicsObject>& object : mPendingStagingReleases.back()) {
            if (object)
                object->releaseStagingResources();
        }
        mPendingStagingReleases.pop_back();
    }
    // Growing adds empty lists, while shrinking mInFlightResources drops its references, which may
    // destroy objects. That is why the device must be idle.
    mPendingStagingReleases.resize(count);
    mInFlightResources.resize(count);
}

// The device must be idle, because handles are destroyed at once. Users go before what they use:
// framebuffers before views, views before images and swapchain. mPendingStagingReleases is left
// alone for resizeSlotLists to deal with.
void QxVkSwapchainWrapper::cleanup()
{
    // Done before the device test, so the references go even when no device was ever set.
    mInFlightResources.clear();
    if (mDevice == VK_NULL_HANDLE)
        return;
    for (VkFence fence : mFences)
        vkDestroyFence(mDevice, fence, nullptr);
    mFences.clear();
    // These are copies of the handles in mFences, so they are forgotten and not destroyed a second
    // time.
    mImagesInFlight.clear();
    for (std::vector<VkSemaphore>* list : {&mRenderSemaphores, &mTransferSemaphores, &mImageAvailSemaphores}) {
        // No null test is needed, as Vulkan's destroy functions ignore a null handle.
        for (VkSemaphore semaphore : *list)
            vkDestroySemaphore(mDevice, semaphore, nullptr);
        list->clear();
    }
    for (VkFramebuffer framebuffer : mFramebuffers) {
        if (framebuffer != VK_NULL_HANDLE)
            vkDestroyFramebuffer(mDevice, framebuffer, nullptr);
    }
    mFramebuffers.clear();
    for (VkImageView view : mImageViews) {
        if (view != VK_NULL_HANDLE)
            vkDestroyImageView(mDevice, view, nullptr);
    }
    mImageViews.clear();
    // Only offscreen images are owned one by one; those of a swapchain go with
    // vkDestroySwapchainKHR below.
    if (mOffscreen && mContext) {
        for (size_t i = 0; i < mImages.size(); ++i)
            mContext->destroyImage(mImages[i], mOffscreenImageMemories[i]);
    }
    mOffscreenImageMemories.clear();
    mImages.clear();
    mLastPresentedImage = UINT32_MAX;
    if (mSwapchain != VK_NULL_HANDLE)
        vkDestroySwapchainKHR(mDevice, mSwapchain, nullptr);
    mSwapchain = VK_NULL_HANDLE;
    if (mColorImageView != VK_NULL_HANDLE)
        vkDestroyImageView(mDevice, mColorImageView, nullptr);
    mColorImageView = VK_NULL_HANDLE;
    if (mContext)
        mContext->destroyImage(mColorImage, mColorImageMemory);
    // Makes a repeated cleanup return early; init sets the device again.
    mDevice = VK_NULL_HANDLE;
}
