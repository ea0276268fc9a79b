/*
 * Tells whether Vulkan can be used here and builds the renderer for a surface. The two steps are
 * independent: the probe knows nothing of the surface, so create can still return null after
 * hasDevice said true.
 */
#include "Renderer/QxRendererFactory.h"
#include "Renderer/Vk/QxVkRenderer.h"

#include <vector>

namespace {

// Whether the Vulkan implementation lists a device with a graphics queue: an instance of its own, without
// layers or extensions, made and destroyed again.
bool probeDevice()
{
    VkApplicationInfo application{};
    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.apiVersion = VK_API_VERSION_1_0;
    VkInstanceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &application;
    VkInstance instance = VK_NULL_HANDLE;
    if (vkCreateInstance(&info, nullptr, &instance) != VK_SUCCESS)
        return false;
    uint32_t count = 0;
    // The usual Vulkan pair of calls: the first asks for the count, the second fills an array of
    // that size. With no devices the loop does not run and the answer is false.
    vkEnumeratePhysicalDevices(instance, &count, nullptr);
    std::vector<VkPhysicalDevice> devices(count);
    vkEnumeratePhysicalDevices(instance, &count, devices.data());
    bool found = false;
    for (VkPhysicalDevice device : devices) {
        uint32_t families = 0;
        vkGetPhysicalDeviceQueueFamilyProperties(device, &families, nullptr);
        std::vector<VkQueueFamilyProperties> properties(families);
        vkGetPhysicalDeviceQueueFamilyProperties(device, &families, properties.data());
        for (const VkQueueFamilyProperties& family : properties)
            found = found || (family.queueFlags & VK_QUEUE_GRAPHICS_BIT) != 0;
    }
    vkDestroyInstance(instance, nullptr);
    return found;
}

} // namespace

bool QxVkBackEnd::hasDevice()
{
    // Probed on the first call and kept for the rest of the process, so a device that appears
    // later goes unnoticed.
    static const bool sHasDevice = probeDevice();
    return sHasDevice;
}

std::unique_ptr<QxRenderer> QxVkBackEnd::create(QxStatisticsManager* statistics, void* surface)
{
    auto renderer = std::make_unique<QxVkRenderer>(surface, statistics);
    // A failed set-up shows as an invalid context; the half-made renderer is destroyed on return.
    if (!renderer->getContext().isValid())
        return nullptr;
    return renderer;
}
