// The platform part of QxVkContext on Linux: the instance (with the surface extensions the chosen surface
// needs, and the validation layer when the settings ask for it) and the surface: an xcb window following the
// host's view when a display exists, otherwise none (the offscreen target).
#include "renderer/vkdevice/QxVkCheckResult.h"
#include "renderer/vulkan/QxVkContext.h"
#include "renderer/vulkan/linux/QxVkXcbWindow.h"

#include <cstring>
#include <iostream>
#include <vector>

namespace {

// One constant serves the lookup, the enabled layer list and the log text, so the three cannot
// disagree.
const char* const gValidationLayer = "VK_LAYER_KHRONOS_validation";

// Asks twice, as Vulkan's enumerations work: first for the count, then for that many entries. With
// no layers installed the vector stays empty and the answer is false. Callers check first because
// vkCreateInstance fails outright when given a layer it cannot find.
bool hasInstanceLayer(const char* name)
{
    uint32_t count = 0;
    vkEnumerateInstanceLayerProperties(&count, nullptr);
    std::vector<VkLayerProperties> layers(count);
    vkEnumerateInstanceLayerProperties(&count, layers.data());
    for (const VkLayerProperties& layer : layers) {
        if (std::strcmp(layer.layerName, name) == 0)
            return true;
    }
    return false;
}

// Messages go to the handler in the settings when one is set, otherwise to stderr. A null data
// pointer or text becomes an empty message. messengerInfo subscribes to warnings and errors only,
// so whatever lacks the error bit is a warning.
VKAPI_ATTR VkBool32 VKAPI_CALL onDebugMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                              VkDebugUtilsMessageTypeFlagsEXT,
                                              const VkDebugUtilsMessengerCallbackDataEXT* data, void* userData)
{
    const auto* settings = static_cast<const QxVkContextSettings*>(userData);
    const std::string message = data && data->pMessage ? data->pMessage : "";
    if (settings && settings->mValidationMessage)
        settings->mValidationMessage(severity, message);
    else
        std::cerr << ((severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT ? "Vulkan validation error: "
                                                                                : "Vulkan validation warning: ") +
                      message + "\n")
                  << std::flush;
    // False lets the Vulkan call that caused the message go on.
    return VK_FALSE;
}

// Serves both the chained info at instance creation and the lasting messenger, so the two report
// alike. The callback gets the address of the settings, not a copy: they must stay in place for as
// long as the messenger lives.
VkDebugUtilsMessengerCreateInfoEXT messengerInfo(const QxVkContextSettings& settings)
{
    VkDebugUtilsMessengerCreateInfoEXT info{};
    info.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
    info.messageSeverity =
        VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    info.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                       VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                       VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    info.pfnUserCallback = onDebugMessage;
    info.pUserData = const_cast<QxVkContextSettings*>(&settings);
    return info;
}

} // namespace

void QxVkContext::createInstance()
{
    // The surface decides the instance extensions, so the window (if any) is opened first.
    if (mSettings.mSurface != QxVkContextSettings::eSurfaceOffscreen) {
        const VkExtent2D extent = getLayerExtent();
        mWindow = QxVkXcbWindow::open(extent.width, extent.height);
        // Only an explicit xcb request makes a missing display an error; any other setting that
        // gets here goes on without a window, and so without the surface extensions.
        if (!mWindow && mSettings.mSurface == QxVkContextSettings::eSurfaceXcb) {
            logVkProblem("a window surface was asked for, but no display accepts a connection");
            mSetupFailed = true;
            return;
        }
    }
    mInstanceExtensions.clear();
    mDeviceExtensions.clear();
    if (mWindow) {
        mInstanceExtensions = {VK_KHR_SURFACE_EXTENSION_NAME, "VK_KHR_xcb_surface"};
        mDeviceExtensions = {VK_KHR_SWAPCHAIN_EXTENSION_NAME};
    }
    mValidationLayers.clear();
    if (mSettings.mValidation) {
        if (hasInstanceLayer(gValidationLayer)) {
            mValidationLayers.push_back(gValidationLayer);
            mInstanceExtensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
        } else {
            logVkProblem(std::string("validation was asked for, but ") + gValidationLayer + " is not installed");
        }
    }

    // A kept device is tried only when validation was not asked for, since layers are enabled at
    // instance creation and cannot be added later. The setting decides, not the layer list: a
    // request whose layer is not installed still gets a new instance.
    if (!mSettings.mValidation && adoptPooledDevice())
        return;

    VkApplicationInfo application{};
    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.pApplicationName = "Marnolt";
    application.apiVersion = VK_API_VERSION_1_0;
    VkInstanceCreateInfo instance_info{};
    instance_info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    instance_info.pApplicationInfo = &application;
    instance_info.enabledLayerCount = static_cast<uint32_t>(mValidationLayers.size());
    instance_info.ppEnabledLayerNames = mValidationLayers.data();
    instance_info.enabledExtensionCount = static_cast<uint32_t>(mInstanceExtensions.size());
    instance_info.ppEnabledExtensionNames = mInstanceExtensions.data();
    // Chained, the messenger also reports on instance creation and destruction.
    VkDebugUtilsMessengerCreateInfoEXT messenger = messengerInfo(mSettings);
    // An empty layer list also means the debug utils extension was not enabled, so the structure
    // must not be chained then.
    if (!mValidationLayers.empty())
        instance_info.pNext = &messenger;
    if (checkVkResult(vkCreateInstance(&instance_info, nullptr, &mInstance),
                      "engine/renderer/vulkan/linux/QxVkContextLinux", __LINE__, "createInstance",
                      "vkCreateInstance(&instance_info, nullptr, &mInstance)") != VK_SUCCESS) {
        mInstance = VK_NULL_HANDLE;
        mSetupFailed = true;
        return;
    }
    if (!mValidationLayers.empty()) {
        // An extension function is looked up through the instance, as the loader need not export
        // it. When the lookup finds nothing, the context goes on without a messenger and setup
        // does not count as failed.
        auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(mInstance, "vkCreateDebugUtilsMessengerEXT"));
        if (create)
            checkVkResult(create(mInstance, &messenger, nullptr, &mDebugMessenger),
                          "engine/renderer/vulkan/linux/QxVkContextLinux", __LINE__, "createInstance",
                          "vkCreateDebugUtilsMessengerEXT(mInstance, &lMessengerInfo, nullptr, &mDebugMessenger)");
    }
}

// Runs after createInstance, which enabled the extensions this call needs. Having no window or no
// instance leaves mSurface null without an error of its own; a failed surface creation marks the
// setup as failed.
void QxVkContext::createSurface(void*)
{
    // The layer (the host's view) only gives the size, which the window already has. A context on a kept
    // device made its surface when it checked the device against it.
    if (!mWindow || mInstance == VK_NULL_HANDLE || mSurface != VK_NULL_HANDLE)
        return;
    if (checkVkResult(mWindow->createSurface(mInstance, mSurface), "engine/renderer/vulkan/linux/QxVkContextLinux",
                      __LINE__, "createSurface",
                      "vkCreateXcbSurfaceKHR(mInstance, &lSurfaceInfo, NULL, &mSurface)") != VK_SUCCESS) {
        mSurface = VK_NULL_HANDLE;
        mSetupFailed = true;
    }
}

// Surface and messenger are children of the instance and must go before it; the window goes last
// because the surface was built on its connection. Handles are nulled on the way, so a second call
// returns at once.
void QxVkContext::destroyInstance()
{
    if (mInstance == VK_NULL_HANDLE)
        return;
    if (mSurface != VK_NULL_HANDLE)
        vkDestroySurfaceKHR(mInstance, mSurface, nullptr);
    mSurface = VK_NULL_HANDLE;
    if (mDebugMessenger != VK_NULL_HANDLE) {
        auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(mInstance, "vkDestroyDebugUtilsMessengerEXT"));
        if (destroy)
            destroy(mInstance, mDebugMessenger, nullptr);
        mDebugMessenger = VK_NULL_HANDLE;
    }
    vkDestroyInstance(mInstance, nullptr);
    mInstance = VK_NULL_HANDLE;
    mWindow.reset();
}
