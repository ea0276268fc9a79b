#pragma once

#include "renderer/vkdevice/QxVkDeviceChoice.h"

#include <cstddef>
#include <optional>
#include <string>

#include <vulkan/vulkan.h>

// The instance and device a context gives up when it is cleaned up, kept idle for the next context of the
// process instead of being destroyed. A software driver keeps the code it compiled for a device's pipelines
// mapped after the device is gone: a host that makes a renderer per map load would grow by that much with
// every load if each renderer made its device anew. Reusing the device (and its pipeline cache, which holds
// what was compiled) keeps the process flat.
//
// Contexts without the validation layer share (a validated device belongs to the test that made it, so that
// the layer reports at its destruction what a renderer left behind). Devices that present to windows (made
// with the surface and swapchain extensions) and offscreen ones are kept apart: one of each is kept idle, and
// a second one of a kind given back while the first waits is destroyed. A window's context checks that the
// kept device can present to its surface before it uses it. Whatever the context made on the device and
// instance (a surface included) must be destroyed before it gives them back.
//
// Threads: any; the pool is guarded by a mutex. At exit the idle device is destroyed (its pipeline cache
// saved first); what is given back after that is destroyed at once.
class QxVkDevicePool
{
public:
    struct Device
    {
        VkInstance mInstance = VK_NULL_HANDLE;
        VkPhysicalDevice mPhysicalDevice = VK_NULL_HANDLE;
        QxVkQueueFamilyIndices mQueueFamilies;
        VkDevice mDevice = VK_NULL_HANDLE;
        VkPhysicalDeviceFeatures mFeatures{};
        VkQueue mGraphicsQueue = VK_NULL_HANDLE;
        VkQueue mPresentQueue = VK_NULL_HANDLE;
        VkPipelineCache mPipelineCache = VK_NULL_HANDLE;
        // Where the cache is saved ("" nowhere), and its size when it was last loaded or saved.
        std::string mPipelineCacheFile;
        size_t mPipelineCacheSaved = 0;
        // Made with the window extensions (surface on the instance, swapchain on the device).
        bool mPresents = false;
    };

    // The idle device of the kind, taken out of the pool; none when there is none.
    static std::optional<Device> take(bool presents = false);
    // Keeps the device idle for the next context; when one is already kept, or the process is exiting, the
    // device is destroyed instead. Its pipeline cache is saved first when it grew. Device idle.
    static void giveBack(Device device);
    // Saves the device's pipeline cache when it grew since it was last loaded or saved (platform file
    // writes, atomically); false when the write failed (logged).
    static bool savePipelineCache(Device& device);
    // Saves the pipeline cache, destroys it, the device and the instance.
    static void destroy(Device& device);
    // Destroys the idle device now (tests; the exit does it too).
    static void clear();
    // Whether a device of the kind is kept idle.
    static bool hasIdleDevice(bool presents = false);
};
