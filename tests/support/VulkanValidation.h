#pragma once

// Vulkan renderers that the engine makes itself (the renderer factory, for a viewer, an application or an
// engine view) in tests: drawing offscreen, so that frames can be read back, without multisampling unless an
// engine view asks for it, with the validation layer and a debug messenger on. Any validation error fails the
// running test. Register ValidatedVulkanRenderers as a global test environment in one source file of a test
// program. Tests that draw with Vulkan start with REQUIRE_VULKAN_DEVICE: skipped without a device (failed under
// QX_REQUIRE_DEVICES=1: support/RequiredDevices.h), and otherwise with the drivers kept loaded for
// LeakSanitizer (support/VulkanDriversResident.h; only in those tests, see there).

#include "support/RequiredDevices.h"
#include "support/VulkanDriversResident.h"

#include "renderer/QxRenderer.h"
#include "renderer/QxRendererFactory.h"
#include "renderer/vulkan/QxVkContextSettings.h"
#include "renderer/vulkan/QxVkRenderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace vktest {

// Validation errors met since the program started, by every renderer the engine made.
inline std::atomic<int>& engineValidationErrors()
{
    static std::atomic<int> sErrors{0};
    return sErrors;
}

inline QxVkContextSettings engineValidatedSettings()
{
    QxVkContextSettings settings;
    settings.mSurface = QxVkContextSettings::eSurfaceOffscreen;
    // As the other back end's test surfaces: without multisampling (an engine view asks for its own).
    settings.mMaxSamples = VK_SAMPLE_COUNT_1_BIT;
    settings.mValidation = true;
    settings.mValidationMessage = [](VkDebugUtilsMessageSeverityFlagBitsEXT severity, const std::string& text) {
        if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) {
            ++engineValidationErrors();
            ADD_FAILURE() << "Vulkan validation error: " << text;
        }
    };
    return settings;
}

// Whether the renderer is a Vulkan one whose context has the validation layer on.
inline ::testing::AssertionResult isValidatedVulkan(const QxRenderer* renderer)
{
    if (!renderer || renderer->getType() != QxRenderer::eTypeVulkan)
        return ::testing::AssertionFailure() << "not a Vulkan renderer";
    if (static_cast<const QxVkRenderer*>(renderer)->getContext().getValidationLayers().empty())
        return ::testing::AssertionFailure() << "a Vulkan renderer without the validation layer";
    return ::testing::AssertionSuccess();
}

class ValidatedVulkanRenderers : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const QxVkContextSettings settings = engineValidatedSettings();
        QxVkBackEnd::setContextSettings(&settings);
    }
    void TearDown() override { QxVkBackEnd::setContextSettings(nullptr); }
};

} // namespace vktest

// Skips the test (fails it under QX_REQUIRE_DEVICES=1) where no Vulkan device qualifies; keeps the drivers
// loaded otherwise.
#define REQUIRE_VULKAN_DEVICE()                                                                                   \
    do {                                                                                                          \
        if (!QxRendererFactory::canCreate(QxRenderer::eTypeVulkan))                                               \
            QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "none with a graphics queue is listed");                     \
        vktest::keepVulkanDriversLoaded();                                                                        \
    } while (false)
