#pragma once

// LeakSanitizer and the Vulkan drivers. The Vulkan loader unloads the driver (lavapipe) and the layers when
// the last instance goes; memory those libraries keep reachable from their own static data (caches that live
// as long as the library) then looks leaked at exit, with callers in an unmapped "<unknown module>" that no
// suppression can name. Test programs that make Vulkan instances therefore keep the driver and layer
// libraries loaded for the whole run: LeakSanitizer then sees their data, and real leaks of ours still show.
// Third-party drivers only; nothing of the engine is kept alive by this. Call it in the tests that draw with
// Vulkan only: a test program that never needs the drivers is better off without them (LeakSanitizer's scan
// of thread-local storage trips over what they leave behind in programs that also draw with OpenGL ES).

#include <dlfcn.h>
#include <link.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vulkan/vulkan.h>

namespace vktest {

// The paths of the loaded libraries that are Vulkan drivers or layers.
inline std::vector<std::string> loadedVulkanLibraries()
{
    std::vector<std::string> paths;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const std::string path = info->dlpi_name ? info->dlpi_name : "";
            const size_t slash = path.rfind('/');
            const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
            if (name.rfind("libvulkan_", 0) == 0 || name.rfind("libVkLayer_", 0) == 0)
                static_cast<std::vector<std::string>*>(data)->push_back(path);
            return 0;
        },
        &paths);
    return paths;
}

// Loads the drivers and the validation layer through an instance of its own (with its devices enumerated),
// marks every one of them never to be unloaded, and destroys the instance again.
inline void keepVulkanDriversLoaded()
{
    const char* layer = "VK_LAYER_KHRONOS_validation";
    uint32_t count = 0;
    vkEnumerateInstanceLayerProperties(&count, nullptr);
    std::vector<VkLayerProperties> layers(count);
    vkEnumerateInstanceLayerProperties(&count, layers.data());
    bool hasLayer = false;
    for (const VkLayerProperties& properties : layers)
        hasLayer = hasLayer || std::string(properties.layerName) == layer;
    VkApplicationInfo application{};
    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.apiVersion = VK_API_VERSION_1_0;
    VkInstanceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &application;
    info.enabledLayerCount = hasLayer ? 1 : 0;
    info.ppEnabledLayerNames = &layer;
    VkInstance instance = VK_NULL_HANDLE;
    if (vkCreateInstance(&info, nullptr, &instance) != VK_SUCCESS)
        return;
    uint32_t devices = 0;
    vkEnumeratePhysicalDevices(instance, &devices, nullptr);
    for (const std::string& path : loadedVulkanLibraries())
        dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    vkDestroyInstance(instance, nullptr);
}

} // namespace vktest
