/*
 * Reduces plain property values to the choices a context needs before and after it makes a device.
 * The queue families picked here belong in the traits that scoreDevice reads, and its scores go to
 * chooseDevice as a list in device order, where 0 marks a device that is never picked. Sample
 * count and memory type are separate bit-mask searches. Nothing here keeps state or calls Vulkan,
 * so each result depends on the arguments alone.
 */
#include "renderer/vkdevice/QxVkDeviceChoice.h"

QxVkQueueFamilyIndices QxVkDeviceChoice::chooseQueueFamilies(const std::vector<QxVkQueueFamilyTraits>& families)
{
    QxVkQueueFamilyIndices indices;
    for (uint32_t i = 0; i < families.size(); ++i) {
        if (families[i].mFlags & VK_QUEUE_GRAPHICS_BIT)
            indices.graphicsFamily = i;
        if (families[i].mCanPresent)
            indices.presentFamily = i;
    }
    return indices;
}

int QxVkDeviceChoice::scoreDevice(const QxVkDeviceTraits& device)
{
    const bool swapchainAdequate =
        device.mExtensionsSupported && device.mHasSurfaceFormats && device.mHasPresentModes;
    if (!swapchainAdequate || !device.mFamilies.isComplete())
        return 0;
    // The image limit dominates: a discrete GPU with 16384 scores 17384 and beats an integrated
    // one with 16384, but loses to one with 32768.
    int score = static_cast<int>(device.mMaxImageDimension2D);
    if (device.mType == VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU)
        score += 1000;
    return score;
}

std::optional<size_t> QxVkDeviceChoice::chooseDevice(const std::vector<int>& scores)
{
    std::optional<size_t> chosen;
    for (size_t i = 0; i < scores.size(); ++i) {
        // The scores 5000, 0, 5000 choose index 2, because >= lets an equal later score replace
        // the earlier one. `chosen` is tested before it is dereferenced.
        if (scores[i] > 0 && (!chosen || scores[i] >= scores[*chosen]))
            chosen = i;
    }
    return chosen;
}

VkSampleCountFlagBits QxVkDeviceChoice::chooseSampleCount(VkSampleCountFlags colourCounts,
                                                          VkSampleCountFlags depthCounts,
                                                          VkSampleCountFlagBits limit)
{
    const VkSampleCountFlags counts = colourCounts & depthCounts;
    for (VkSampleCountFlagBits candidate : {VK_SAMPLE_COUNT_64_BIT, VK_SAMPLE_COUNT_32_BIT, VK_SAMPLE_COUNT_16_BIT,
                                            VK_SAMPLE_COUNT_8_BIT, VK_SAMPLE_COUNT_4_BIT, VK_SAMPLE_COUNT_2_BIT}) {
        // Each count is a single bit whose value rises with the count, so <= compares counts.
        if (candidate <= limit && (counts & candidate))
            return candidate;
    }
    return VK_SAMPLE_COUNT_1_BIT;
}

std::optional<uint32_t> QxVkDeviceChoice::findMemoryType(const VkPhysicalDeviceMemoryProperties& memory,
                                                         uint32_t typeFilter, VkMemoryPropertyFlags properties)
{
    for (uint32_t i = 0; i < memory.memoryTypeCount && i < VK_MAX_MEMORY_TYPES; ++i) {
        if ((typeFilter & (1u << i)) && (memory.memoryTypes[i].propertyFlags & properties) == properties)
            return i;
    }
    return std::nullopt;
}
