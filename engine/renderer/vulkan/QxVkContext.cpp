/*
 * Holds the Vulkan objects a renderer draws with, from the device to the per-frame buffers, and
 * runs the cycle of acquiring and presenting frames. The constructor builds them in order of
 * dependency, and isValid tells whether that worked. Per-frame objects are indexed by slot:
 * acquireNextFrame waits for a slot's fence and publishes its handles in mFrameData, which
 * updateCameraUbos, transitionImageLayout and presentFrame then read. rebuildSwapchain waits for
 * the device and remakes what depends on the swapchain images. cleanup takes the objects down and
 * passes the device to the pool or destroys it.
 */
#include "renderer/vulkan/QxVkContext.h"

#include "maths/QxDoubleProduct.h"
#include "platform/storage/FileManager.h"
#include "platform/views/View.h"
#include "renderer/QxGraphicsObject.h"
#include "renderer/QxRenderCamera.h"
#include "renderer/vkdevice/QxVkCheckResult.h"
#include "renderer/vkdevice/QxVkDevicePool.h"
#include "renderer/vkdevice/QxVkPipelineCacheHeader.h"
#include "renderer/vulkan/linux/QxVkXcbWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace {

const char* const gFile = "engine/renderer/vulkan/QxVkContext";
// Two 4x4 float matrices: 2 x 16 x 4 bytes.
const VkDeviceSize gCameraUboSize = 128;

// Writes C x projection (C = diag(1, -1, 1, 1): the clip-space y mirrored, the second row negated) and then
// `view` to a camera buffer's 128 bytes. Mirroring the eye-space y instead (projection x C) agrees only for
// projections centred on the view axis: an off-centre one (an orthographic view from 0 to the width, say)
// would move the picture out of the clip volume.
// Writes the block (when there is one) and the product of its two matrices in double.
void writeCamera(void* target, const float* projection, const float* view, double* product)
{
    // Floats 0 to 15 are the projection, 16 to 31 the view. The sign change is made on this copy,
    // so the caller's matrix stays as it was.
    float block[32];
    std::memcpy(block, projection, 16 * sizeof(float));
    // Column-major: row 1 is elements 1, 5, 9 and 13.
    for (int i = 1; i < 16; i += 4)
        block[i] = -block[i];
    std::memcpy(block + 16, view, 16 * sizeof(float));
    if (target)
        std::memcpy(target, block, sizeof(block));
    // The product is formed from the mirrored projection, so it agrees with the block, and it is
    // made even when there is no mapped buffer to write to.
    double mirrored[16];
    for (int i = 0; i < 16; ++i)
        mirrored[i] = block[i];
    multiplyInDouble(mirrored, block + 16, product);
}

} // namespace

QxVkContext::QxVkContext(void* layer, const QxVkContextSettings& settings)
    : mSettings(settings), mLayer(static_cast<platform::View*>(layer))
{
    // At least one image is asked for; setOffscreenMinImageCount keeps the same floor.
    mSettings.mOffscreenMinImageCount = std::max<uint32_t>(1, mSettings.mOffscreenMinImageCount);
    // Each step uses what the ones before it made: the surface takes part in rating the devices,
    // the swapchain gives the render pass its format and the depth buffer its extent, the
    // framebuffers need the pass and the depth view, and the command and camera buffers are
    // counted by the swapchain's slots.
    createInstance();
    createSurface(layer);
    pickPhysicalDevice();
    createLogicalDevice();
    // The steps below all need a device. cleanup skips its device part in the same case, so a
    // context that found none can be destroyed as usual.
    if (mDevice == VK_NULL_HANDLE)
        return;
    mSwapchain.init(*this);
    createRenderPasses();
    createDepthBuffer();
    mSwapchain.createFrameBuffers(*this);
    createCommandPool();
    createCommandBuffers();
    createCameraUbos();
    createBlankImage();
}

QxVkContext::~QxVkContext()
{
    cleanup();
}

bool QxVkContext::isValid() const
{
    // The number of frame slots is not tested: a context without images can still be valid, and
    // acquireNextFrame then tries to rebuild the swapchain.
    return mDevice != VK_NULL_HANDLE && mRenderPass != VK_NULL_HANDLE && mCommandPool != VK_NULL_HANDLE;
}

void QxVkContext::setOffscreenMinImageCount(uint32_t count)
{
    mSettings.mOffscreenMinImageCount = std::max<uint32_t>(1, count);
}

const std::vector<VkBuffer>& QxVkContext::getCameraBuffers(CameraBuffer kind) const
{
    switch (kind) {
    case eGUICamera:
        return mGUICameraUbos;
    case eSkyCamera:
        return mSkyCameraUbos;
    default:
        return mCameraUbos;
    }
}

const void* QxVkContext::getCameraBlock(CameraBuffer kind, uint32_t slot) const
{
    const std::vector<QxVkAllocation>& memories = kind == eGUICamera   ? mGUICameraUboMemories
                                                  : kind == eSkyCamera ? mSkyCameraUboMemories
                                                                       : mCameraUboMemories;
    // The host address of the block that updateCameraUbos writes for the slot; null for a slot
    // past the buffers.
    return slot < memories.size() ? memories[slot].mMapped : nullptr;
}

VkExtent2D QxVkContext::getLayerExtent() const
{
    if (!mLayer)
        return {0, 0};
    // The view measures in points: 100.4 points at scale 1.5 are 150.6 and give 151 pixels. Zero,
    // negative, NaN and sizes from 65536 up give 0, which keeps acquireNextFrame and
    // rebuildSwapchain from resizing the window.
    const double scale = mLayer->getContentScaleFactor();
    const platform::Size& size = mLayer->getBounds().size;
    auto pixels = [scale](double points) {
        const double value = std::round(points * scale);
        return value > 0.0 && value < 65536.0 ? static_cast<uint32_t>(value) : 0u;
    };
    return {pixels(size.width), pixels(size.height)};
}

// ---- Device choice -----------------------------------------------------------------------------------------

bool QxVkContext::adoptPooledDevice()
{
    // Set before the pool is asked, so it also holds when the pool has nothing to give:
    // releaseDevice then hands the device over to the pool instead of destroying it.
    mDeviceShared = true;
    std::optional<QxVkDevicePool::Device> pooled = QxVkDevicePool::take(mWindow != nullptr);
    if (!pooled)
        return false;
    mInstance = pooled->mInstance;
    mPhysicalDevice = pooled->mPhysicalDevice;
    mQueueFamilyIndices = pooled->mQueueFamilies;
    mDevice = pooled->mDevice;
    mDeviceFeatures = pooled->mFeatures;
    mGraphicsQueue = pooled->mGraphicsQueue;
    mPresentQueue = pooled->mPresentQueue;
    mPipelineCache = pooled->mPipelineCache;
    // Saved under this context's file from now on: one that names another file writes it anew.
    mPipelineCacheSaved =
        pooled->mPipelineCacheFile == mSettings.mPipelineCacheFile ? pooled->mPipelineCacheSaved : 0;
    // Offscreen there is no surface to test the present queue against.
    if (!mWindow)
        return true;
    // The kept device was chosen for another window: it serves this one only if its present queue can
    // present to this window's surface; otherwise it goes back and this context makes its own.
    createSurface(nullptr);
    // Stays false when no surface could be made, which sends the device back.
    VkBool32 supported = VK_FALSE;
    if (mSurface != VK_NULL_HANDLE)
        vkGetPhysicalDeviceSurfaceSupportKHR(mPhysicalDevice, *mQueueFamilyIndices.presentFamily, mSurface,
                                             &supported);
    if (supported && QxVkSwapchainWrapper::querySwapChainSupport(mPhysicalDevice, mSurface).formats.size() > 0)
        return true;
    // The state goes back to that before the pool was asked. pickPhysicalDevice gives up while
    // mSetupFailed is set, so the failed try must not leave it on. releaseDevice clears the
    // device, queues, pipeline cache and instance; the lines after it clear the rest.
    mSetupFailed = false;
    releaseDevice();
    mPhysicalDevice = VK_NULL_HANDLE;
    mQueueFamilyIndices = QxVkQueueFamilyIndices();
    // createLogicalDevice sets two of the features; any other left from the pooled device would be
    // asked of the next one as well.
    mDeviceFeatures = VkPhysicalDeviceFeatures{};
    mPipelineCacheSaved = 0;
    return false;
}

void QxVkContext::createPipelineCache()
{
    const std::string& file = mSettings.mPipelineCacheFile;
    platform::Bytes bytes;
    bool accepted = false;
    platform::FileAttributes attributes;
    // Measured before it is read: a file past the limit is never read.
    if (!file.empty() && platform::getAttributes(file, attributes) && !attributes.mIsDirectory) {
        if (attributes.mSize > mSettings.mMaxPipelineCacheBytes) {
            logVkProblem("the pipeline cache " + file + " is not used: its " + std::to_string(attributes.mSize) +
                         " bytes are more than the limit of " + std::to_string(mSettings.mMaxPipelineCacheBytes));
        } else if (platform::readFile(file, bytes, nullptr, mSettings.mMaxPipelineCacheBytes)) {
            // Cache data fits one device and driver build, so its header is compared with this
            // device before the bytes are used; on a mismatch the cache starts empty.
            VkPhysicalDeviceProperties properties{};
            vkGetPhysicalDeviceProperties(mPhysicalDevice, &properties);
            const QxVkPipelineCacheHeader header = QxVkPipelineCacheHeader::read(bytes.data(), bytes.size());
            accepted = header.matches(properties);
            if (!accepted)
                logVkProblem("the pipeline cache " + file + " is not used: " + header.mismatch(properties));
        }
    }
    VkPipelineCacheCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO;
    // Size and pointer agree: without accepted data both are zero, which makes an empty cache.
    info.initialDataSize = accepted ? bytes.size() : 0;
    info.pInitialData = accepted && !bytes.empty() ? bytes.data() : nullptr;
    if (checkVkResult(vkCreatePipelineCache(mDevice, &info, nullptr, &mPipelineCache), gFile, __LINE__,
                      "createPipelineCache",
                      "vkCreatePipelineCache(mDevice, &info, nullptr, &mPipelineCache)") != VK_SUCCESS) {
        // Vulkan creates pipelines without a cache too, so a failure here does not cost the
        // context its device.
        mPipelineCache = VK_NULL_HANDLE;
        return;
    }
    // The number of bytes taken from the file, 0 for a fresh cache. releaseDevice passes it on
    // with the file's name, and adoptPooledDevice keeps it when the names agree.
    mPipelineCacheSaved = info.initialDataSize;
}

void QxVkContext::releaseDevice()
{
    // Collected before any member is cleared. mPresents records whether the context has a window,
    // the same condition adoptPooledDevice asks the pool with.
    QxVkDevicePool::Device device;
    device.mInstance = mInstance;
    device.mPhysicalDevice = mPhysicalDevice;
    device.mQueueFamilies = mQueueFamilyIndices;
    device.mDevice = mDevice;
    device.mFeatures = mDeviceFeatures;
    device.mGraphicsQueue = mGraphicsQueue;
    device.mPresentQueue = mPresentQueue;
    device.mPipelineCache = mPipelineCache;
    device.mPipelineCacheFile = mSettings.mPipelineCacheFile;
    device.mPipelineCacheSaved = mPipelineCacheSaved;
    device.mPresents = mWindow != nullptr;
    if (mDeviceShared) {
        // The pool owns the instance from now on: nothing of this context's is left on it.
        if (mSurface != VK_NULL_HANDLE)
            vkDestroySurfaceKHR(mInstance, mSurface, nullptr);
        mSurface = VK_NULL_HANDLE;
        QxVkDevicePool::giveBack(std::move(device));
        mInstance = VK_NULL_HANDLE;
    } else {
        // The instance stays this context's, destroyed with it.
        device.mInstance = VK_NULL_HANDLE;
        QxVkDevicePool::destroy(device);
    }
    // In both cases the handles are forgotten here, which makes a second cleanup skip the device
    // part.
    mPipelineCache = VK_NULL_HANDLE;
    mDevice = VK_NULL_HANDLE;
    mGraphicsQueue = VK_NULL_HANDLE;
    mPresentQueue = VK_NULL_HANDLE;
}

void QxVkContext::pickPhysicalDevice()
{
    // A device from the pool: its physical device was chosen when it was made.
    if (mDevice != VK_NULL_HANDLE) {
        // Worked out anew for a pooled device, because the limit mMaxSamples belongs to this
        // context's settings.
        mMsaaSamples = getMaxUsableSampleCount();
        return;
    }
    if (mInstance == VK_NULL_HANDLE || mSetupFailed)
        return;
    uint32_t count = 0;
    vkEnumeratePhysicalDevices(mInstance, &count, nullptr);
    std::vector<VkPhysicalDevice> devices(count);
    vkEnumeratePhysicalDevices(mInstance, &count, devices.data());
    // One score per device in the same order, so the index chooseDevice returns picks from
    // `devices`.
    std::vector<int> scores;
    for (VkPhysicalDevice device : devices)
        scores.push_back(rateDeviceSuitability(device, mSurface));
    const std::optional<size_t> chosen = QxVkDeviceChoice::chooseDevice(scores);
    if (!chosen) {
        std::ostringstream text;
        text << "no device qualifies (" << count << " found"
             << (isOffscreen() ? ", offscreen" : ", window surface") << "); the Vulkan renderer draws nothing";
        logVkProblem(text.str());
        return;
    }
    mPhysicalDevice = devices[*chosen];
    mMsaaSamples = getMaxUsableSampleCount();
}

int QxVkContext::rateDeviceSuitability(VkPhysicalDevice device, VkSurfaceKHR surface)
{
    VkPhysicalDeviceProperties properties{};
    vkGetPhysicalDeviceProperties(device, &properties);
    // The Vulkan queries are made here; scoreDevice gets their answers as plain values and makes
    // the judgement.
    QxVkDeviceTraits traits;
    traits.mType = properties.deviceType;
    traits.mMaxImageDimension2D = properties.limits.maxImageDimension2D;
    traits.mFamilies = findQueueFamilies(device, surface);
    traits.mExtensionsSupported = checkDeviceExtensionSupport(device);
    if (surface != VK_NULL_HANDLE) {
        if (traits.mExtensionsSupported) {
            const QxVkSwapChainSupportDetails support =
                QxVkSwapchainWrapper::querySwapChainSupport(device, surface);
            traits.mHasSurfaceFormats = !support.formats.empty();
            traits.mHasPresentModes = !support.presentModes.empty();
        }
    } else {
        // The offscreen target needs a colour format it can draw into and copy out of; it always "presents".
        VkFormatProperties format{};
        // One of the two formats is enough; findOffscreenFormat later tries the same pair.
        vkGetPhysicalDeviceFormatProperties(device, VK_FORMAT_B8G8R8A8_UNORM, &format);
        VkFormatProperties fallback{};
        vkGetPhysicalDeviceFormatProperties(device, VK_FORMAT_R8G8B8A8_UNORM, &fallback);
        traits.mHasSurfaceFormats = ((format.optimalTilingFeatures | fallback.optimalTilingFeatures) &
                                     VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT) != 0;
        traits.mHasPresentModes = true;
    }
    return QxVkDeviceChoice::scoreDevice(traits);
}

QxVkQueueFamilyIndices QxVkContext::findQueueFamilies(VkPhysicalDevice device, VkSurfaceKHR surface)
{
    uint32_t count = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(device, &count, nullptr);
    std::vector<VkQueueFamilyProperties> families(count);
    vkGetPhysicalDeviceQueueFamilyProperties(device, &count, families.data());
    // The position in this list is the queue family index, so the families chosen from it can go
    // straight into Vulkan calls.
    std::vector<QxVkQueueFamilyTraits> traits(count);
    for (uint32_t i = 0; i < count; ++i) {
        traits[i].mFlags = families[i].queueFlags;
        if (surface != VK_NULL_HANDLE) {
            VkBool32 supported = VK_FALSE;
            vkGetPhysicalDeviceSurfaceSupportKHR(device, i, surface, &supported);
            traits[i].mCanPresent = supported == VK_TRUE;
        } else {
            // Offscreen, "presenting" is a submission on the graphics queue.
            traits[i].mCanPresent = (families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) != 0;
        }
    }
    return QxVkDeviceChoice::chooseQueueFamilies(traits);
}

bool QxVkContext::checkDeviceExtensionSupport(VkPhysicalDevice device)
{
    uint32_t count = 0;
    vkEnumerateDeviceExtensionProperties(device, nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> available(count);
    vkEnumerateDeviceExtensionProperties(device, nullptr, &count, available.data());
    // The names found on the device are struck from the required set; what is left is missing. An
    // empty list of required extensions passes on every device.
    std::set<std::string> required(mDeviceExtensions.begin(), mDeviceExtensions.end());
    for (const VkExtensionProperties& extension : available)
        required.erase(extension.extensionName);
    return required.empty();
}

VkSampleCountFlagBits QxVkContext::getMaxUsableSampleCount()
{
    VkPhysicalDeviceProperties properties{};
    vkGetPhysicalDeviceProperties(mPhysicalDevice, &properties);
    // Both limits count because the render pass gives its colour and depth attachments the same
    // number of samples.
    return QxVkDeviceChoice::chooseSampleCount(properties.limits.framebufferColorSampleCounts,
                                               properties.limits.framebufferDepthSampleCounts,
                                               mSettings.mMaxSamples);
}

void QxVkContext::createLogicalDevice()
{
    // A pooled device comes with its queues, features and pipeline cache; the allocator belongs to
    // the context and is set up in either case.
    if (mDevice != VK_NULL_HANDLE) {
        mAllocator.init(mPhysicalDevice, mDevice);
        return;
    }
    if (mPhysicalDevice == VK_NULL_HANDLE)
        return;
    mQueueFamilyIndices = findQueueFamilies(mPhysicalDevice, mSurface);
    // Vulkan wants each family named once among the queue requests. The set sees to it: graphics 0
    // and present 0 make one request, 0 and 2 make two. Both indices have to be set by now.
    const std::set<uint32_t> families = {*mQueueFamilyIndices.graphicsFamily, *mQueueFamilyIndices.presentFamily};
    // Declared outside the loop, since the queue requests point to it until vkCreateDevice
    // returns.
    const float priority = 1.0f;
    std::vector<VkDeviceQueueCreateInfo> queues;
    for (uint32_t family : families) {
        VkDeviceQueueCreateInfo queue{};
        queue.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
        queue.queueFamilyIndex = family;
        queue.queueCount = 1;
        queue.pQueuePriorities = &priority;
        queues.push_back(queue);
    }
    VkDeviceCreateInfo lDeviceCreateInfo{};
    lDeviceCreateInfo.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    lDeviceCreateInfo.queueCreateInfoCount = static_cast<uint32_t>(queues.size());
    lDeviceCreateInfo.pQueueCreateInfos = queues.data();
    lDeviceCreateInfo.enabledLayerCount = static_cast<uint32_t>(mValidationLayers.size());
    lDeviceCreateInfo.ppEnabledLayerNames = mValidationLayers.data();
    // The pipelines shade every sample and draw wire frames where the device can; without these features
    // they do neither.
    VkPhysicalDeviceFeatures available{};
    vkGetPhysicalDeviceFeatures(mPhysicalDevice, &available);
    // Asking for a feature the device does not have makes vkCreateDevice fail, so the flags are
    // copied from what it offers.
    mDeviceFeatures.sampleRateShading = available.sampleRateShading;
    mDeviceFeatures.fillModeNonSolid = available.fillModeNonSolid;
    lDeviceCreateInfo.enabledExtensionCount = static_cast<uint32_t>(mDeviceExtensions.size());
    lDeviceCreateInfo.ppEnabledExtensionNames = mDeviceExtensions.data();
    lDeviceCreateInfo.pEnabledFeatures = &mDeviceFeatures;
    if (checkVkResult(vkCreateDevice(mPhysicalDevice, &lDeviceCreateInfo, nullptr, &mDevice), gFile, __LINE__,
                      "createLogicalDevice",
                      "vkCreateDevice(mPhysicalDevice, &lDeviceCreateInfo, nullptr, &mDevice)") != VK_SUCCESS) {
        mDevice = VK_NULL_HANDLE;
        return;
    }
    // When one family does both jobs, the two calls give the same queue.
    vkGetDeviceQueue(mDevice, *mQueueFamilyIndices.graphicsFamily, 0, &mGraphicsQueue);
    vkGetDeviceQueue(mDevice, *mQueueFamilyIndices.presentFamily, 0, &mPresentQueue);
    mAllocator.init(mPhysicalDevice, mDevice);
    // Last, as it needs the new device; a pooled device skips it because its cache was taken over.
    createPipelineCache();
}

// ---- Device-level helpers ----------------------------------------------------------------------------------

VkFormat QxVkContext::findSupportedFormat(const std::vector<VkFormat>& candidates, VkImageTiling tiling,
                                          VkFormatFeatureFlags features)
{
    // The order of the candidates is the order of preference. A format counts when it has all bits
    // of `features`, not just some. VK_FORMAT_UNDEFINED, the answer when none does, is refused by
    // createImageMemory.
    for (VkFormat format : candidates) {
        VkFormatProperties properties{};
        vkGetPhysicalDeviceFormatProperties(mPhysicalDevice, format, &properties);
        if (tiling == VK_IMAGE_TILING_LINEAR && (properties.linearTilingFeatures & features) == features)
            return format;
        if (tiling == VK_IMAGE_TILING_OPTIMAL && (properties.optimalTilingFeatures & features) == features)
            return format;
    }
    return VK_FORMAT_UNDEFINED;
}

VkFormat QxVkContext::findDepthFormat()
{
    // A depth format without stencil is tried first; the render pass here neither loads nor stores
    // stencil.
    return findSupportedFormat({VK_FORMAT_D32_SFLOAT, VK_FORMAT_D32_SFLOAT_S8_UINT, VK_FORMAT_D24_UNORM_S8_UINT},
                               VK_IMAGE_TILING_OPTIMAL, VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT);
}

VkFormat QxVkContext::findOffscreenFormat()
{
    // With the first choice readLastFrame has to swap red and blue; with the second the bytes are
    // in RGBA order already.
    return findSupportedFormat({VK_FORMAT_B8G8R8A8_UNORM, VK_FORMAT_R8G8B8A8_UNORM}, VK_IMAGE_TILING_OPTIMAL,
                               VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT);
}

bool QxVkContext::hasStencilComponent(VkFormat format)
{
    return format == VK_FORMAT_D32_SFLOAT_S8_UINT || format == VK_FORMAT_D24_UNORM_S8_UINT;
}

std::optional<uint32_t> QxVkContext::findMemoryType(uint32_t typeFilter, VkMemoryPropertyFlags properties)
{
    VkPhysicalDeviceMemoryProperties memory{};
    vkGetPhysicalDeviceMemoryProperties(mPhysicalDevice, &memory);
    return QxVkDeviceChoice::findMemoryType(memory, typeFilter, properties);
}

bool QxVkContext::createBuffer(VkDeviceSize size, VkBufferUsageFlags usage, VkMemoryPropertyFlags properties,
                               VkBuffer& buffer, QxVkAllocation& memory)
{
    // Reset before anything can fail, so that a refusal does not leave the caller with stale
    // handles.
    buffer = VK_NULL_HANDLE;
    memory = QxVkAllocation();
    if (mDevice == VK_NULL_HANDLE || size == 0)
        return false;
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = size;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (checkVkResult(vkCreateBuffer(mDevice, &info, nullptr, &buffer), gFile, __LINE__, "createBuffer",
                      "vkCreateBuffer(mDevice, &lBufferInfo, nullptr, &buffer)") != VK_SUCCESS) {
        buffer = VK_NULL_HANDLE;
        return false;
    }
    VkMemoryRequirements requirements{};
    vkGetBufferMemoryRequirements(mDevice, buffer, &requirements);
    // The || keeps the order: the bind runs once the allocation has succeeded. Either failure goes
    // through destroyBuffer, which undoes what was made so far.
    if (!mAllocator.allocate(requirements, properties, memory) ||
        checkVkResult(vkBindBufferMemory(mDevice, buffer, memory.mMemory, memory.mOffset), gFile, __LINE__,
                      "createBuffer",
                      "vkBindBufferMemory(mDevice, buffer, memory.mMemory, memory.mOffset)") != VK_SUCCESS) {
        destroyBuffer(buffer, memory);
        return false;
    }
    return true;
}

bool QxVkContext::createImage(uint32_t width, uint32_t height, uint32_t mipLevels, VkSampleCountFlagBits samples,
                              VkFormat format, VkImageTiling tiling, VkImageUsageFlags usage,
                              VkMemoryPropertyFlags properties, VkImage& image, QxVkAllocation& memory)
{
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = format;
    info.extent = {width, height, 1};
    // An image has at least one level; 0 is taken as 1.
    info.mipLevels = std::max<uint32_t>(1, mipLevels);
    info.arrayLayers = 1;
    info.samples = samples;
    info.tiling = tiling;
    info.usage = usage;
    return createImageMemory(info, properties, "createImage", image, memory);
}

bool QxVkContext::createCubeImage(uint32_t width, uint32_t height, VkFormat format, VkImageTiling tiling,
                                  VkImageUsageFlags usage, VkMemoryPropertyFlags properties, VkImage& image,
                                  QxVkAllocation& memory)
{
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    // A cube view needs an image made with this flag and six layers, and Vulkan wants width and
    // height equal then; createCubeImageView covers the same six layers.
    info.flags = VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = format;
    info.extent = {width, height, 1};
    info.mipLevels = 1;
    info.arrayLayers = 6;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = tiling;
    info.usage = usage;
    return createImageMemory(info, properties, "createCubeImage", image, memory);
}

bool QxVkContext::createImageMemory(VkImageCreateInfo& info, VkMemoryPropertyFlags properties,
                                    const char* function, VkImage& image, QxVkAllocation& memory)
{
    image = VK_NULL_HANDLE;
    memory = QxVkAllocation();
    // The common end of createImage and createCubeImage. A zero side or an undefined format is
    // refused before the driver sees it, and without a log line.
    if (mDevice == VK_NULL_HANDLE || info.extent.width == 0 || info.extent.height == 0 ||
        info.format == VK_FORMAT_UNDEFINED)
        return false;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    if (checkVkResult(vkCreateImage(mDevice, &info, nullptr, &image), gFile, __LINE__, function,
                      "vkCreateImage(mDevice, &lImageInfo, nullptr, &image)") != VK_SUCCESS) {
        image = VK_NULL_HANDLE;
        return false;
    }
    VkMemoryRequirements requirements{};
    vkGetImageMemoryRequirements(mDevice, image, &requirements);
    if (!mAllocator.allocate(requirements, properties, memory) ||
        checkVkResult(vkBindImageMemory(mDevice, image, memory.mMemory, memory.mOffset), gFile, __LINE__, function,
                      "vkBindImageMemory(mDevice, image, memory.mMemory, memory.mOffset)") != VK_SUCCESS) {
        destroyImage(image, memory);
        return false;
    }
    return true;
}

VkImageView QxVkContext::createImageView(VkImage image, VkFormat format, VkImageAspectFlags aspectFlags,
                                         uint32_t mipLevels)
{
    // The range reads: aspect, first level, levels, first layer, layers.
    return createView(image, VK_IMAGE_VIEW_TYPE_2D, format,
                      {aspectFlags, 0, std::max<uint32_t>(1, mipLevels), 0, 1}, "createImageView");
}

VkImageView QxVkContext::createCubeImageView(VkImage image, VkFormat format, VkImageAspectFlags aspectFlags)
{
    return createView(image, VK_IMAGE_VIEW_TYPE_CUBE, format, {aspectFlags, 0, 1, 0, 6}, "createCubeImageView");
}

VkImageView QxVkContext::createView(VkImage image, VkImageViewType type, VkFormat format,
                                    const VkImageSubresourceRange& range, const char* function)
{
    // A null image gives a null view, so the result of a failed image creation can be passed in
    // without a test.
    if (mDevice == VK_NULL_HANDLE || image == VK_NULL_HANDLE)
        return VK_NULL_HANDLE;
    VkImageViewCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    info.image = image;
    info.viewType = type;
    info.format = format;
    info.subresourceRange = range;
    VkImageView view = VK_NULL_HANDLE;
    if (checkVkResult(vkCreateImageView(mDevice, &info, nullptr, &view), gFile, __LINE__, function,
                      "vkCreateImageView(mDevice, &lViewInfo, nullptr, &lView)") != VK_SUCCESS)
        return VK_NULL_HANDLE;
    return view;
}

void QxVkContext::destroyBuffer(VkBuffer& buffer, QxVkAllocation& memory)
{
    // The buffer goes before the memory it is bound to. The handle is nulled through the
    // reference, so a second call does not destroy it again.
    if (buffer != VK_NULL_HANDLE)
        vkDestroyBuffer(mDevice, buffer, nullptr);
    buffer = VK_NULL_HANDLE;
    mAllocator.free(memory);
}

void QxVkContext::destroyImage(VkImage& image, QxVkAllocation& memory)
{
    if (image != VK_NULL_HANDLE)
        vkDestroyImage(mDevice, image, nullptr);
    image = VK_NULL_HANDLE;
    mAllocator.free(memory);
}

// ---- Render pass, depth buffer, command buffers, camera buffers, blank image --------------------------------

void QxVkContext::createRenderPasses()
{
    // Without a swapchain format there is nothing to describe; with no render pass made, isValid
    // answers false.
    if (mDevice == VK_NULL_HANDLE || mSwapchain.mImageFormat == VK_FORMAT_UNDEFINED)
        return;
    mDepthFormat = findDepthFormat();
    // One sample or several decides three things below: the colour attachment's final layout,
    // whether the subpass resolves, and how many attachments are counted.
    const bool multisampled = mMsaaSamples != VK_SAMPLE_COUNT_1_BIT;
    const VkImageLayout presentLayout = mSwapchain.getPresentLayout();

    // With one sample the colour attachment is the swapchain image itself: a resolve attachment needs a
    // multisampled source.
    VkAttachmentDescription colour{};
    colour.format = mSwapchain.mImageFormat;
    colour.samples = mMsaaSamples;
    colour.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    colour.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    colour.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    colour.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    // The image that is presented has to end in the present layout. With several samples that is
    // the resolve image, and the colour image stays an attachment.
    colour.finalLayout = multisampled ? VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL : presentLayout;

    VkAttachmentDescription depth{};
    depth.format = mDepthFormat;
    depth.samples = mMsaaSamples;
    depth.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    // Depth is cleared at the start and dropped at the end, so no later pass can rely on it.
    depth.storeOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    depth.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    depth.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    depth.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    depth.finalLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;

    VkAttachmentDescription resolve{};
    resolve.format = mSwapchain.mImageFormat;
    resolve.samples = VK_SAMPLE_COUNT_1_BIT;
    // The resolve overwrites the image, so its old contents are not loaded.
    resolve.loadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    resolve.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    resolve.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    resolve.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    resolve.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    resolve.finalLayout = presentLayout;

    // The numbers are positions in `attachments` below, and the framebuffers have to list their
    // views in the same order: colour, depth, resolve.
    const VkAttachmentReference colourReference{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    const VkAttachmentReference depthReference{1, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
    const VkAttachmentReference resolveReference{2, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &colourReference;
    subpass.pResolveAttachments = multisampled ? &resolveReference : nullptr;
    subpass.pDepthStencilAttachment = &depthReference;

    // The depth and multisampled colour images are shared by all frames in flight: the previous frame's
    // attachment writes (late fragment tests included) finish before this frame clears them.
    VkSubpassDependency dependency{};
    dependency.srcSubpass = VK_SUBPASS_EXTERNAL;
    dependency.dstSubpass = 0;
    dependency.srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT |
                              VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT |
                              VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT;
    dependency.srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
    dependency.dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT |
                              VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT |
                              VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT;
    dependency.dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
    dependency.dependencyFlags = VK_DEPENDENCY_BY_REGION_BIT;

    const VkAttachmentDescription attachments[] = {colour, depth, resolve};
    VkRenderPassCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    // The resolve attachment is last in the array, so a count of 2 leaves it out.
    info.attachmentCount = multisampled ? 3 : 2;
    info.pAttachments = attachments;
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    info.dependencyCount = 1;
    info.pDependencies = &dependency;
    if (checkVkResult(vkCreateRenderPass(mDevice, &info, nullptr, &mRenderPass), gFile, __LINE__,
                      "createRenderPasses",
                      "vkCreateRenderPass(mDevice, &lRenderPassInfo, nullptr, &mRenderPass)") != VK_SUCCESS)
        mRenderPass = VK_NULL_HANDLE;
}

void QxVkContext::cleanupRenderPasses()
{
    if (mRenderPass != VK_NULL_HANDLE)
        vkDestroyRenderPass(mDevice, mRenderPass, nullptr);
    mRenderPass = VK_NULL_HANDLE;
}

void QxVkContext::recreateRenderPasses()
{
    // The old pass must no longer be in use; rebuildSwapchain waits for the device before it calls
    // this.
    cleanupRenderPasses();
    createRenderPasses();
}

void QxVkContext::createDepthBuffer()
{
    // A new image starts in the undefined layout; recordInitialLayouts sees the cleared flag and
    // records the change the next time it runs.
    mDepthLayoutReady = false;
    // Looked up here too, because rebuildSwapchain makes the depth buffer before the render pass,
    // while the constructor does it the other way round.
    mDepthFormat = findDepthFormat();
    const VkExtent2D extent = mSwapchain.mExtent;
    // A zero-sized swapchain gets no depth image; recordInitialLayouts skips a null one.
    if (extent.width == 0 || extent.height == 0)
        return;
    if (!createImage(extent.width, extent.height, 1, mMsaaSamples, mDepthFormat, VK_IMAGE_TILING_OPTIMAL,
                     VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, mDepthImage,
                     mDepthImageMemory))
        return;
    mDepthImageView = createImageView(mDepthImage, mDepthFormat, VK_IMAGE_ASPECT_DEPTH_BIT, 1);
}

void QxVkContext::cleanupDepthBuffer()
{
    if (mDepthImageView != VK_NULL_HANDLE)
        vkDestroyImageView(mDevice, mDepthImageView, nullptr);
    mDepthImageView = VK_NULL_HANDLE;
    destroyImage(mDepthImage, mDepthImageMemory);
}

void QxVkContext::createCommandPool()
{
    if (mDevice == VK_NULL_HANDLE)
        return;
    VkCommandPoolCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    // acquireNextFrame resets the buffers one at a time, which Vulkan allows only in a pool with
    // this flag.
    info.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    info.queueFamilyIndex = *mQueueFamilyIndices.graphicsFamily;
    if (checkVkResult(vkCreateCommandPool(mDevice, &info, nullptr, &mCommandPool), gFile, __LINE__,
                      "createCommandPool",
                      "vkCreateCommandPool(mDevice, &lPoolInfo, nullptr, &mCommandPool)") != VK_SUCCESS)
        mCommandPool = VK_NULL_HANDLE;
}

void QxVkContext::createCommandBuffers()
{
    if (mCommandPool == VK_NULL_HANDLE)
        return;
    // One transfer and one draw buffer per slot. Going from 3 slots to 2 frees the buffer at index
    // 2; going from 2 to 3 allocates one there and keeps the first two. Buffers to be freed must
    // not be in use, hence the idle wait in rebuildSwapchain.
    const uint32_t count = getFrameSlotCount();
    for (std::vector<VkCommandBuffer>* list : {&mTransferCommandBuffers, &mDrawCommandBuffers}) {
        const uint32_t held = static_cast<uint32_t>(list->size());
        if (held > count) {
            vkFreeCommandBuffers(mDevice, mCommandPool, held - count, list->data() + count);
            list->resize(count);
        } else if (held < count) {
            list->resize(count, VK_NULL_HANDLE);
            VkCommandBufferAllocateInfo info{};
            info.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
            info.commandPool = mCommandPool;
            info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
            info.commandBufferCount = count - held;
            checkVkResult(vkAllocateCommandBuffers(mDevice, &info, list->data() + held), gFile, __LINE__,
                          "createCommandBuffers", "vkAllocateCommandBuffers(mDevice, &lAllocateInfo, lBuffers)");
        }
    }
}

void QxVkContext::createCameraUbos()
{
    const uint32_t count = getFrameSlotCount();
    // Buffers and allocations are parallel lists: index i of both belongs to slot i, so they grow
    // and shrink together.
    const std::pair<std::vector<VkBuffer>*, std::vector<QxVkAllocation>*> sets[] = {
        {&mCameraUbos, &mCameraUboMemories},
        {&mGUICameraUbos, &mGUICameraUboMemories},
        {&mSkyCameraUbos, &mSkyCameraUboMemories}};
    for (const auto& [buffers, memories] : sets) {
        while (buffers->size() > count) {
            destroyBuffer(buffers->back(), memories->back());
            buffers->pop_back();
            memories->pop_back();
        }
        while (buffers->size() < count) {
            // A buffer that could not be made is stored as null all the same, which keeps the
            // index equal to the slot. Coherent memory lets writeCamera copy into it without a
            // flush.
            VkBuffer buffer = VK_NULL_HANDLE;
            QxVkAllocation memory;
            createBuffer(gCameraUboSize, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT,
                         VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, buffer,
                         memory);
            buffers->push_back(buffer);
            memories->push_back(memory);
        }
    }
}

void QxVkContext::cleanupCameraUbos()
{
    const std::pair<std::vector<VkBuffer>*, std::vector<QxVkAllocation>*> sets[] = {
        {&mCameraUbos, &mCameraUboMemories},
        {&mGUICameraUbos, &mGUICameraUboMemories},
        {&mSkyCameraUbos, &mSkyCameraUboMemories}};
    for (const auto& [buffers, memories] : sets) {
        for (size_t i = 0; i < buffers->size(); ++i)
            destroyBuffer((*buffers)[i], (*memories)[i]);
        buffers->clear();
        memories->clear();
    }
}

void QxVkContext::recreateCameraUbos()
{
    cleanupCameraUbos();
    createCameraUbos();
}

void QxVkContext::updateCameraUbos(QxRenderCamera& camera)
{
    // The slot is the one acquireNextFrame handed out after waiting for its fence, so the GPU no
    // longer reads these buffers. createCameraUbos gives the three lists the same length, so one
    // test covers them.
    const uint32_t slot = mFrameData.mInFlightFrame;
    if (slot >= mCameraUboMemories.size())
        return;
    static const QxMatrix4f sIdentity;
    writeCamera(mCameraUboMemories[slot].mMapped, camera.getZeroToOneProjectionMatrix().data(),
                camera.getViewMatrix().data(), mCameraProducts[eSceneCamera]);
    // With two identities the clip-space mirroring is all that is left: the GUI product is diag(1,
    // -1, 1, 1).
    writeCamera(mGUICameraUboMemories[slot].mMapped, sIdentity.data(), sIdentity.data(),
                mCameraProducts[eGUICamera]);
    writeCamera(mSkyCameraUboMemories[slot].mMapped, camera.getFixedDepthProjectionMatrix().data(),
                camera.getViewRotationMatrix().data(), mCameraProducts[eSkyCamera]);
}

void QxVkContext::createBlankImage()
{
    if (mDevice == VK_NULL_HANDLE)
        return;
    if (createImage(1, 1, 1, VK_SAMPLE_COUNT_1_BIT, VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_TILING_OPTIMAL,
                    VK_IMAGE_USAGE_SAMPLED_BIT, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, mBlankImage,
                    mBlankImageMemory))
        mBlankImageView = createImageView(mBlankImage, VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_ASPECT_COLOR_BIT, 1);
    // Made whether or not the image was; a lod range of 0 to 0 matches the image's single level.
    VkSamplerCreateInfo lSamplerInfo{};
    lSamplerInfo.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    lSamplerInfo.magFilter = VK_FILTER_LINEAR;
    lSamplerInfo.minFilter = VK_FILTER_LINEAR;
    lSamplerInfo.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    lSamplerInfo.addressModeU = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    lSamplerInfo.addressModeV = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    lSamplerInfo.addressModeW = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    lSamplerInfo.mipLodBias = 0.0f;
    lSamplerInfo.anisotropyEnable = VK_FALSE;
    lSamplerInfo.compareEnable = VK_FALSE;
    lSamplerInfo.compareOp = VK_COMPARE_OP_ALWAYS;
    lSamplerInfo.minLod = 0.0f;
    lSamplerInfo.maxLod = 0.0f;
    lSamplerInfo.borderColor = VK_BORDER_COLOR_INT_OPAQUE_BLACK;
    lSamplerInfo.unnormalizedCoordinates = VK_FALSE;
    if (checkVkResult(vkCreateSampler(mDevice, &lSamplerInfo, nullptr, &mBlankSampler), gFile, __LINE__,
                      "createBlankImage",
                      "vkCreateSampler(mDevice, &lSamplerInfo, nullptr, &mBlankSampler)") != VK_SUCCESS)
        mBlankSampler = VK_NULL_HANDLE;
}

bool QxVkContext::transitionImageLayout(VkImage image, VkFormat, VkImageLayout oldLayout, VkImageLayout newLayout,
                                        uint32_t layerCount, VkImageAspectFlags aspectMask, uint32_t levelCount)
{
    // One supported layout change with the access and stage masks of its barrier.
    struct Transition
    {
        VkImageLayout mOld;
        VkImageLayout mNew;
        VkAccessFlags mSourceAccess;
        VkAccessFlags mDestinationAccess;
        VkPipelineStageFlags mSourceStage;
        VkPipelineStageFlags mDestinationStage;
    };
    // The rows from the undefined layout have no source access and wait for nothing: there are no
    // earlier contents to keep. A new kind of change needs a row here; a pair not listed is logged
    // and refused. The pairs are all different, so the search below has one match at most.
    static const Transition sTransitions[] = {
        {VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0, VK_ACCESS_TRANSFER_WRITE_BIT,
         VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT},
        {VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, 0, VK_ACCESS_TRANSFER_WRITE_BIT,
         VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT},
        {VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
         VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
         VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT},
        {VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, 0,
         VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT,
         VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT},
    };
    // The barrier goes into the acquired frame's transfer commands, so the call needs a frame
    // whose transfer buffer is being recorded. The format parameter has no name because the
    // barrier does not depend on it.
    const VkCommandBuffer commands = mFrameData.mTransferCommandBuffer;
    if (commands == VK_NULL_HANDLE || image == VK_NULL_HANDLE)
        return false;
    const Transition* transition = nullptr;
    for (const Transition& candidate : sTransitions) {
        if (candidate.mOld == oldLayout && candidate.mNew == newLayout)
            transition = &candidate;
    }
    if (!transition) {
        std::ostringstream text;
        text << "no image layout transition from " << oldLayout << " to " << newLayout;
        logVkProblem(text.str());
        return false;
    }
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.oldLayout = oldLayout;
    barrier.newLayout = newLayout;
    // No change of owner: the image stays with its queue family.
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    // From level 0 and layer 0 on; all six faces of a cube need a layerCount of 6.
    barrier.subresourceRange = {aspectMask, 0, levelCount, 0, layerCount};
    barrier.srcAccessMask = transition->mSourceAccess;
    barrier.dstAccessMask = transition->mDestinationAccess;
    vkCmdPipelineBarrier(commands, transition->mSourceStage, transition->mDestinationStage, 0, 0, nullptr, 0,
                         nullptr, 1, &barrier);
    return true;
}

bool QxVkContext::recordInitialLayouts()
{
    // Moves the depth and blank images out of the undefined layout, which no upload does for them:
    // the depth image again after each createDepthBuffer, the blank image once. The barriers land
    // in the transfer commands, so those have to run before the draw commands that use the images.
    bool recorded = true;
    if (!mDepthLayoutReady && mDepthImage != VK_NULL_HANDLE) {
        recorded = transitionImageLayout(mDepthImage, mDepthFormat, VK_IMAGE_LAYOUT_UNDEFINED,
                                         VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, 1,
                                         VK_IMAGE_ASPECT_DEPTH_BIT, 1);
        mDepthLayoutReady = true;
    }
    if (!mBlankLayoutReady && mBlankImage != VK_NULL_HANDLE) {
        // The call stands before `recorded` in the &&, so the blank image is moved even when the
        // depth image was refused.
        recorded =
            transitionImageLayout(mBlankImage, VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_LAYOUT_UNDEFINED,
                                  VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, 1, VK_IMAGE_ASPECT_COLOR_BIT, 1) &&
            recorded;
        mBlankLayoutReady = true;
    }
    return recorded;
}

// ---- Frame cycle -----------------------------------------------------------------------------------------------

QxVkContext::AcquireAction QxVkContext::chooseAcquireAction(VkResult result, bool swapchainDirty)
{
    // A success is drawn even when the swapchain is marked dirty. Suboptimal still brings a usable
    // image, so it leads to a rebuild only when dirty; out of date brings none. Any other result
    // gives up the frame, unless a dirty swapchain gives reason to rebuild first.
    switch (result) {
    case VK_SUCCESS:
        return eAcquireDraw;
    case VK_SUBOPTIMAL_KHR:
        return swapchainDirty ? eAcquireRebuild : eAcquireDraw;
    case VK_ERROR_OUT_OF_DATE_KHR:
        return eAcquireRebuild;
    default:
        return swapchainDirty ? eAcquireRebuild : eAcquireNoFrame;
    }
}

bool QxVkContext::noFrame()
{
    // Callers return its false directly. Clearing mFrameData keeps handles of the previous frame
    // from being used in a frame that did not start.
    mFrameData = QxVkFrameData();
    return false;
}

void QxVkContext::consumeSemaphore(VkSemaphore semaphore)
{
    // A submission without command buffers, whose one effect is to wait for the semaphore. The
    // idle wait at the start of rebuildSwapchain covers this submission too, after which the
    // semaphore can be destroyed.
    const VkPipelineStageFlags stage = VK_PIPELINE_STAGE_ALL_COMMANDS_BIT;
    VkSubmitInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    info.waitSemaphoreCount = 1;
    info.pWaitSemaphores = &semaphore;
    info.pWaitDstStageMask = &stage;
    checkVkResult(vkQueueSubmit(mGraphicsQueue, 1, &info, VK_NULL_HANDLE), gFile, __LINE__, "acquireNextFrame",
                  "vkQueueSubmit(mGraphicsQueue, 1, &lWaitInfo, VK_NULL_HANDLE)");
}

bool QxVkContext::acquireNextFrame()
{
    if (!isValid())
        return noFrame();
    // Without images (a zero-sized layer, a refused swapchain) try again at the layer's current size.
    if (getFrameSlotCount() == 0 && !rebuildSwapchain())
        return noFrame();
    // The window stands for the host's layer, whose drawable follows the view's size at once; the
    // surface then reports the swapchain suboptimal or out of date.
    if (mWindow) {
        const VkExtent2D extent = getLayerExtent();
        if (extent.width > 0 && extent.height > 0)
            mWindow->resize(extent.width, extent.height);
    }
    // Slots go round: with 3 of them 0, 1, 2, 0. The count is not 0 here, because rebuildSwapchain
    // answers true only with at least one slot.
    uint32_t slot = static_cast<uint32_t>((mCurrentInFlightFrame + 1) % getFrameSlotCount());
    mCurrentInFlightFrame = slot;
    // The slot's previous frame has to be finished on the GPU before its command buffers, camera
    // buffers and semaphores are used again. The wait has no time limit.
    vkWaitForFences(mDevice, 1, &mSwapchain.mFences[slot], VK_TRUE, UINT64_MAX);
    uint32_t imageIndex = 0;
    // The offscreen target's images need no hand-over from a presentation engine (the slot's fences order
    // them): its frames go without the acquire and present semaphores, and so without the submissions that
    // would signal and wait for them.
    const bool handOver = !mSwapchain.isOffscreen();
    VkResult result = mSwapchain.acquireNextImage(
        *this, handOver ? mSwapchain.mImageAvailSemaphores[slot] : VK_NULL_HANDLE, imageIndex);
    const AcquireAction action = chooseAcquireAction(result, mSwapchainDirty);
    if (action == eAcquireNoFrame)
        return noFrame();
    if (action == eAcquireRebuild) {
        // A suboptimal acquire gave an image and will signal its semaphore: wait for it before the rebuild
        // destroys the semaphore.
        if (result == VK_SUBOPTIMAL_KHR && handOver)
            consumeSemaphore(mSwapchain.mImageAvailSemaphores[slot]);
        if (!rebuildSwapchain())
            return noFrame();
        // The image count may have changed; the new fences are signalled.
        if (slot >= getFrameSlotCount()) {
            slot = 0;
            mCurrentInFlightFrame = 0;
        }
        // One rebuild per call at this point: a suboptimal image is drawn this time, and any
        // failure gives up the frame.
        result = mSwapchain.acquireNextImage(
            *this, handOver ? mSwapchain.mImageAvailSemaphores[slot] : VK_NULL_HANDLE, imageIndex);
        if (result != VK_SUCCESS && result != VK_SUBOPTIMAL_KHR)
            return noFrame();
    }
    // Read after the possible rebuild, which can replace the fences.
    VkFence fence = mSwapchain.mFences[slot];
    // Images need not come in slot order. When slot 0 gets an image last drawn in slot 2, it waits
    // for slot 2's fence as well.
    if (mSwapchain.mImagesInFlight[imageIndex] != VK_NULL_HANDLE)
        vkWaitForFences(mDevice, 1, &mSwapchain.mImagesInFlight[imageIndex], VK_TRUE, UINT64_MAX);
    mSwapchain.mImagesInFlight[imageIndex] = fence;
    // Reset as late as this for two reasons. The image may be held by this very fence, and the
    // wait above would not end on a fence already reset. And no early return follows, so a frame
    // given up before this point leaves the fence signalled for the slot's next wait.
    vkResetFences(mDevice, 1, &fence);

    // Allowed because the fence wait showed that the slot's buffers are no longer pending.
    checkVkResult(
        vkResetCommandBuffer(mTransferCommandBuffers[slot], VK_COMMAND_BUFFER_RESET_RELEASE_RESOURCES_BIT), gFile,
        __LINE__, "acquireNextFrame",
        "vkResetCommandBuffer(mTransferCommandBuffers[mCurrentInFlightFrame], "
        "VK_COMMAND_BUFFER_RESET_RELEASE_RESOURCES_BIT)");
    checkVkResult(vkResetCommandBuffer(mDrawCommandBuffers[slot], VK_COMMAND_BUFFER_RESET_RELEASE_RESOURCES_BIT),
                  gFile, __LINE__, "acquireNextFrame",
                  "vkResetCommandBuffer(mDrawCommandBuffers[mCurrentInFlightFrame], "
                  "VK_COMMAND_BUFFER_RESET_RELEASE_RESOURCES_BIT)");

    // From here on the frame is described by mFrameData. Offscreen its acquire and render
    // semaphores are null, while the transfer semaphore is handed out in both cases.
    mFrameData.mInFlightFrame = slot;
    mFrameData.mImageIndex = imageIndex;
    mFrameData.mFramebuffer = mSwapchain.mFramebuffers[imageIndex];
    mFrameData.mFence = fence;
    mFrameData.mImageAvailSemaphore = handOver ? mSwapchain.mImageAvailSemaphores[slot] : VK_NULL_HANDLE;
    mFrameData.mTransferSemaphore = mSwapchain.mTransferSemaphores[slot];
    mFrameData.mRenderSemaphore = handOver ? mSwapchain.mRenderSemaphores[slot] : VK_NULL_HANDLE;
    mFrameData.mTransferCommandBuffer = mTransferCommandBuffers[slot];
    mFrameData.mDrawCommandBuffer = mDrawCommandBuffers[slot];
    mFrameData.mCameraUbo = mCameraUbos[slot];
    mFrameData.mGUICameraUbo = mGUICameraUbos[slot];
    mFrameData.mSkyCameraUbo = mSkyCameraUbos[slot];
    // Counts acquired frames; a frame given up above gets no number.
    mFrameData.mFrameSerial = ++mFrameCount;
    return true;
}

void QxVkContext::presentFrame()
{
    if (!isValid() || mFrameData.mImageIndex == UINT32_MAX)
        return;
    const VkResult result = mSwapchain.present(*this, mFrameData.mRenderSemaphore, mFrameData.mImageIndex);
    // Out of date rebuilds at once, so the next acquire starts on new images. A suboptimal present
    // is left to the next acquire, where chooseAcquireAction decides.
    if (result == VK_ERROR_OUT_OF_DATE_KHR)
        rebuildSwapchain();
}

bool QxVkContext::rebuildSwapchain()
{
    if (mDevice == VK_NULL_HANDLE)
        return false;
    // Nothing destroyed below may still be in use by the GPU. The old objects go first, then the
    // window takes the view's size, so that init finds the surface at the new size.
    vkDeviceWaitIdle(mDevice);
    cleanupDepthBuffer();
    mSwapchain.cleanup();
    if (mWindow) {
        const VkExtent2D extent = getLayerExtent();
        if (extent.width > 0 && extent.height > 0)
            mWindow->resize(extent.width, extent.height);
    }
    // A failure does not stop the steps after it: they bring the depth buffer, render pass and
    // slot objects into line with whatever init left, possibly no images, and acquireNextFrame can
    // try again later.
    const bool made = mSwapchain.init(*this);
    createDepthBuffer();
    // The render pass first: the new images may have another format, and framebuffers need the pass.
    recreateRenderPasses();
    mSwapchain.createFrameBuffers(*this);
    resizeSlotObjects(getFrameSlotCount());
    mSwapchainDirty = false;
    // The handles of the current frame belonged to the old swapchain.
    mFrameData = QxVkFrameData();
    return made && getFrameSlotCount() > 0;
}

// The count is not read: both functions ask getFrameSlotCount themselves.
void QxVkContext::resizeSlotObjects(uint32_t)
{
    // Slot lists were sized by the swapchain's init; the command and camera buffers follow here.
    createCommandBuffers();
    createCameraUbos();
}

void QxVkContext::keepForSlot(uint32_t slot, std::shared_ptr<QxGraphicsObject> object)
{
    // The reference keeps the object alive while the slot's commands may use it, until
    // releaseSlotObjects lets go. For a slot out of range nothing is kept.
    if (slot < mSwapchain.mInFlightResources.size())
        mSwapchain.mInFlightResources[slot].push_back(std::move(object));
}

void QxVkContext::keepStagingForSlot(uint32_t slot, std::shared_ptr<QxGraphicsObject> object)
{
    // Keeps the object alive until releaseSlotObjects tells it to drop its staging resources,
    // which the slot's copies may read until then.
    if (slot < mSwapchain.mPendingStagingReleases.size())
        mSwapchain.mPendingStagingReleases[slot].push_back(std::move(object));
}

void QxVkContext::releaseSlotObjects(uint32_t slot)
{
    // To be called once the slot's work on the GPU is done, since both lists hold what its
    // commands use. Staging resources are released while the list still refers to their object;
    // clearing a list destroys the objects whose last reference it held.
    if (slot < mSwapchain.mPendingStagingReleases.size()) {
        for (const std::shared_ptr<QxGraphicsObject>& object : mSwapchain.mPendingStagingReleases[slot])
            object->releaseStagingResources();
        mSwapchain.mPendingStagingReleases[slot].clear();
    }
    if (slot < mSwapchain.mInFlightResources.size())
        mSwapchain.mInFlightResources[slot].clear();
}

bool QxVkContext::readLastFrame(std::vector<unsigned char>& rgba, uint32_t& width, uint32_t& height)
{
    // Blocks until the GPU has copied the image. The three outputs are written on success alone,
    // and an index past the images means there is nothing to read.
    const uint32_t index = mSwapchain.mLastPresentedImage;
    if (!isValid() || !mSwapchain.isOffscreen() || index >= mSwapchain.mImages.size())
        return false;
    const VkExtent2D extent = mSwapchain.mExtent;
    // Widened to 64 bits before the multiplication, as 65535 x 65535 x 4 does not fit in 32. A
    // 1920 x 1080 frame takes 8294400 bytes.
    const VkDeviceSize size = VkDeviceSize(extent.width) * extent.height * 4;
    VkBuffer buffer = VK_NULL_HANDLE;
    QxVkAllocation memory;
    if (!createBuffer(size, VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                      VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, buffer, memory))
        return false;
    VkCommandBufferAllocateInfo allocateInfo{};
    allocateInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    allocateInfo.commandPool = mCommandPool;
    allocateInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocateInfo.commandBufferCount = 1;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    VkFence fence = VK_NULL_HANDLE;
    VkFenceCreateInfo fenceInfo{};
    fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    bool read = false;
    if (vkAllocateCommandBuffers(mDevice, &allocateInfo, &commands) == VK_SUCCESS &&
        vkCreateFence(mDevice, &fenceInfo, nullptr, &fence) == VK_SUCCESS) {
        VkCommandBufferBeginInfo begin{};
        begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vkBeginCommandBuffer(commands, &begin);
        // The render pass left the image in the transfer source layout; its writes become visible to the copy.
        VkImageMemoryBarrier toCopy{};
        toCopy.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
        toCopy.srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
        toCopy.dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
        // Equal layouts: the barrier orders the accesses and leaves the layout alone.
        toCopy.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
        toCopy.newLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
        toCopy.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        toCopy.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        toCopy.image = mSwapchain.mImages[index];
        toCopy.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                             VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0, nullptr, 1, &toCopy);
        // Row length and image height stay 0, which Vulkan reads as tightly packed, so a row is
        // width x 4 bytes without padding.
        VkBufferImageCopy region{};
        region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        region.imageExtent = {extent.width, extent.height, 1};
        vkCmdCopyImageToBuffer(commands, mSwapchain.mImages[index], VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, buffer,
                               1, &region);
        // The fence alone does not make the copied bytes visible to the CPU; this barrier does.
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
        if (checkVkResult(vkQueueSubmit(mGraphicsQueue, 1, &submit, fence), gFile, __LINE__, "readLastFrame",
                          "vkQueueSubmit(mGraphicsQueue, 1, &lCopyInfo, lFence)") == VK_SUCCESS &&
            vkWaitForFences(mDevice, 1, &fence, VK_TRUE, UINT64_MAX) == VK_SUCCESS) {
            const auto* source = static_cast<const unsigned char*>(memory.mMapped);
            rgba.assign(source, source + size);
            // The caller gets RGBA whatever the image holds. Swapping bytes 0 and 2 turns a stored
            // 10, 20, 30, 255 into 30, 20, 10, 255.
            if (mSwapchain.mImageFormat == VK_FORMAT_B8G8R8A8_UNORM) {
                for (size_t i = 0; i < rgba.size(); i += 4)
                    std::swap(rgba[i], rgba[i + 2]);
            }
            width = extent.width;
            height = extent.height;
            read = true;
        }
    }
    // Success and failure both come through here; the null tests pass over what was not made.
    if (fence != VK_NULL_HANDLE)
        vkDestroyFence(mDevice, fence, nullptr);
    if (commands != VK_NULL_HANDLE)
        vkFreeCommandBuffers(mDevice, mCommandPool, 1, &commands);
    destroyBuffer(buffer, memory);
    return read;
}

void QxVkContext::cleanup()
{
    // releaseDevice sets mDevice to null at the end, so a second call, such as the destructor's
    // after an explicit one, passes over this part.
    if (mDevice != VK_NULL_HANDLE) {
        vkDeviceWaitIdle(mDevice);
        if (mBlankSampler != VK_NULL_HANDLE)
            vkDestroySampler(mDevice, mBlankSampler, nullptr);
        mBlankSampler = VK_NULL_HANDLE;
        if (mBlankImageView != VK_NULL_HANDLE)
            vkDestroyImageView(mDevice, mBlankImageView, nullptr);
        mBlankImageView = VK_NULL_HANDLE;
        destroyImage(mBlankImage, mBlankImageMemory);
        cleanupCameraUbos();
        // Destroying the pool frees its command buffers, so the lists are merely cleared below.
        if (mCommandPool != VK_NULL_HANDLE)
            vkDestroyCommandPool(mDevice, mCommandPool, nullptr);
        mCommandPool = VK_NULL_HANDLE;
        mTransferCommandBuffers.clear();
        mDrawCommandBuffers.clear();
        // The pipelines go before the render pass they were made for.
        mPipelines.clear();
        destroyBuffer(mStandInVertexBuffer, mStandInVertexMemory);
        cleanupRenderPasses();
        cleanupDepthBuffer();
        mSwapchain.cleanup();
        // References still held in the per-slot lists go now, while the device exists.
        mSwapchain.resizeSlotLists(0);
        // After the buffers, images and slot references, whose memory may come from it.
        mAllocator.cleanup();
        vkDeviceWaitIdle(mDevice);
        // Last of all, since the steps above need the device. A shared device takes the instance
        // with it, and mInstance is already null when destroyInstance runs.
        releaseDevice();
    }
    mFrameData = QxVkFrameData();
    destroyInstance();
}
