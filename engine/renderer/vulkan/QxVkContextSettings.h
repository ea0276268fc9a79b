#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <vulkan/vulkan.h>

// How a QxVkContext is made. The defaults are the product's: no validation layer, a window surface when a
// display exists and an offscreen render target otherwise, the largest sample count the device offers.
struct QxVkContextSettings
{
    enum SurfaceKind
    {
        // xcb when $DISPLAY names a display that accepts a connection, offscreen otherwise.
        eSurfaceAuto,
        // Always the offscreen render target, display or not (tests, frame capture).
        eSurfaceOffscreen,
        // Only a window surface: without a display the context has no device.
        eSurfaceXcb
    };

    SurfaceKind mSurface = eSurfaceAuto;

    // Enables VK_LAYER_KHRONOS_validation and a debug messenger on the instance. When the layer is not
    // installed the context is made without it and says so in one line.
    bool mValidation = false;
    // Receives the messenger's warnings and errors (severity, text) when validation is on; null writes them
    // to the standard error stream. Called on whichever thread made the Vulkan call.
    std::function<void(VkDebugUtilsMessageSeverityFlagBitsEXT, const std::string&)> mValidationMessage;

    // Upper bound of the colour and depth sample count (a power of two); 1 draws without multisampling.
    VkSampleCountFlagBits mMaxSamples = VK_SAMPLE_COUNT_64_BIT;

    // The offscreen target's smallest image count, as a surface's minImageCount: the target makes one
    // image more, and that many frames can be in flight. At least 1.
    uint32_t mOffscreenMinImageCount = 2;

    // Where the device's pipeline cache is loaded from when the device is made and saved to when it grew
    // (when the context gives the device up): the driver's compiled pipelines, so that a later run compiles
    // nothing it compiled before. Empty: the cache lives in memory only.
    std::string mPipelineCacheFile;
    // A saved cache larger than this many bytes is refused (logged, with the file) and the device starts
    // with an empty cache.
    size_t mMaxPipelineCacheBytes = size_t(64) << 20;
};
