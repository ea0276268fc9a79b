#pragma once

#include "VkTestSupport.h"
#include "renderer/vulkan/QxVkRenderer.h"

#include <string>
#include <vector>

// Where the validation layer's error messages go; made before the renderer's context, whose messenger
// writes into it from the instance's creation on.
struct VkValidationErrors
{
    std::vector<std::string> mErrors;
};

// The Vulkan renderer as the tests make it: validation on, every error message of the layer kept in
// errors(). Offscreen unless asked otherwise; `layer` is a platform::View giving the drawable size. Making one
// keeps the driver loaded for the rest of the test program (vktest::hasVulkanDevice).
class VkTestRenderer : private VkValidationErrors, public QxVkRenderer
{
public:
    static QxVkContextSettings settings(std::vector<std::string>& errors, QxVkContextSettings::SurfaceKind surface)
    {
        QxVkContextSettings s;
        s.mSurface = surface;
        s.mValidation = true;
        s.mValidationMessage = [&errors](VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                         const std::string& text) {
            if (severity >= VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT)
                errors.push_back(text);
        };
        return s;
    }

    explicit VkTestRenderer(QxVkContextSettings::SurfaceKind surface = QxVkContextSettings::eSurfaceOffscreen,
                            void* layer = nullptr)
        : VkValidationErrors(keepDriverLoaded()), QxVkRenderer(layer, nullptr, settings(mErrors, surface))
    {}
    VkTestRenderer(void* layer, const QxVkContextSettings& base)
        : VkValidationErrors(keepDriverLoaded()), QxVkRenderer(layer, nullptr, withErrors(base, mErrors))
    {}

    const std::vector<std::string>& errors() const { return mErrors; }
    // The first error, for a failure message; "" when none.
    std::string firstError() const { return mErrors.empty() ? std::string() : mErrors.front(); }

private:
    static VkValidationErrors keepDriverLoaded()
    {
        vktest::hasVulkanDevice();
        return {};
    }
    static QxVkContextSettings withErrors(QxVkContextSettings base, std::vector<std::string>& errors)
    {
        const QxVkContextSettings s = settings(errors, base.mSurface);
        base.mValidation = true;
        base.mValidationMessage = s.mValidationMessage;
        return base;
    }
};
