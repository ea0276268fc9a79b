#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <vulkan/vulkan.h>

// The graphics and present queue families of a device; either may be missing.
struct QxVkQueueFamilyIndices
{
    std::optional<uint32_t> graphicsFamily;
    std::optional<uint32_t> presentFamily;

    bool isComplete() const { return graphicsFamily.has_value() && presentFamily.has_value(); }
};

// What the context knows of one queue family when it chooses: its flags and whether it can present to the
// context's surface (the offscreen target counts every graphics family as presenting).
struct QxVkQueueFamilyTraits
{
    VkQueueFlags mFlags = 0;
    bool mCanPresent = false;
};

// What the device score reads of one physical device.
struct QxVkDeviceTraits
{
    VkPhysicalDeviceType mType = VK_PHYSICAL_DEVICE_TYPE_OTHER;
    uint32_t mMaxImageDimension2D = 0;
    // Every extension the context requires of a device is offered.
    bool mExtensionsSupported = false;
    // The surface (or the offscreen target) offers at least one format and one present mode.
    bool mHasSurfaceFormats = false;
    bool mHasPresentModes = false;
    QxVkQueueFamilyIndices mFamilies;
};

// The context's choices, as pure functions over plain property values, so that each can be checked with
// made-up devices. QxVkContext reads the real values and calls these.
class QxVkDeviceChoice
{
public:
    // Family i takes the graphics role when it has the graphics bit and the present role when it can
    // present; the last qualifying family wins each role.
    static QxVkQueueFamilyIndices chooseQueueFamilies(const std::vector<QxVkQueueFamilyTraits>& families);

    // maxImageDimension2D, plus 1000 for a discrete GPU; 0 when a required extension, a surface format, a
    // present mode, the graphics family or the present family is missing. A device scoring 0 is unusable.
    static int scoreDevice(const QxVkDeviceTraits& device);

    // The index of the highest score above 0 (the later one among equals), or none when no score is above 0.
    static std::optional<size_t> chooseDevice(const std::vector<int>& scores);

    // The largest of 64 ... 2 in both the colour and the depth counts and not above `limit`, else 1.
    static VkSampleCountFlagBits chooseSampleCount(VkSampleCountFlags colourCounts, VkSampleCountFlags depthCounts,
                                                   VkSampleCountFlagBits limit = VK_SAMPLE_COUNT_64_BIT);

    // The first memory type allowed by `typeFilter` (bit i for type i) whose flags hold every bit of
    // `properties`; none when no type qualifies.
    static std::optional<uint32_t> findMemoryType(const VkPhysicalDeviceMemoryProperties& memory,
                                                  uint32_t typeFilter, VkMemoryPropertyFlags properties);
};
