/*
 * Builds the Vulkan renderer and the settings its context starts from. Three file-level values
 * feed contextSettings: settings given as a whole, the view's target and the pipeline cache path.
 * create reads them at the moment it is called, so they have to be set before it; the setters do
 * not touch a renderer that exists already.
 */
#include "renderer/QxRendererFactory.h"
#include "renderer/vulkan/QxVkRenderer.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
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
    // Each list is asked for twice, first for its length and then for its contents. With no
    // devices the loop does not run and the answer is no.
    uint32_t count = 0;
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

// Set by setContextSettings; empty: the product's settings.
std::optional<QxVkContextSettings> gSettings;
// What the engine view asked for (setViewTarget), while it makes its renderer.
struct ViewTarget
{
    bool mOffscreen;
    bool mMultisample;
};
std::optional<ViewTarget> gViewTarget;
std::string gPipelineCacheFile;

} // namespace

bool QxVkBackEnd::hasDevice()
{
    // Probed once per process, on the first call; a device that appears later goes unnoticed.
    static const bool sHasDevice = probeDevice();
    return sHasDevice;
}

std::unique_ptr<QxRenderer> QxVkBackEnd::create(QxStatisticsManager* statistics, void* surface)
{
    auto renderer = std::make_unique<QxVkRenderer>(surface, statistics, contextSettings());
    // The constructor reports failure through the context's state; returning null here destroys
    // the unusable renderer.
    if (!renderer->getContext().isValid())
        return nullptr;
    return renderer;
}

void QxVkBackEnd::setContextSettings(const QxVkContextSettings* settings)
{
    if (settings)
        gSettings = *settings;
    else
        gSettings.reset();
}

void QxVkBackEnd::setViewTarget(bool offscreen, bool multisample)
{
    gViewTarget = ViewTarget{offscreen, multisample};
}

void QxVkBackEnd::clearViewTarget()
{
    gViewTarget.reset();
}

void QxVkBackEnd::setPipelineCacheFile(const std::string& path)
{
    gPipelineCacheFile = path;
}

QxVkContextSettings QxVkBackEnd::contextSettings()
{
    // The order gives the precedence: whole settings replace the environment variable, the
    // separate cache path fills in only an empty one, and the view target comes last, so its
    // sample limit overrides the one in the settings.
    QxVkContextSettings settings;
    if (gSettings) {
        settings = *gSettings;
    } else {
        const char* validation = std::getenv("QX_VK_VALIDATION");
        settings.mValidation = validation && std::strcmp(validation, "1") == 0;
    }
    if (settings.mPipelineCacheFile.empty())
        settings.mPipelineCacheFile = gPipelineCacheFile;
    if (gViewTarget) {
        // An onscreen target leaves mSurface as the settings had it.
        if (gViewTarget->mOffscreen)
            settings.mSurface = QxVkContextSettings::eSurfaceOffscreen;
        settings.mMaxSamples = gViewTarget->mMultisample ? VK_SAMPLE_COUNT_4_BIT : VK_SAMPLE_COUNT_1_BIT;
    }
    return settings;
}
