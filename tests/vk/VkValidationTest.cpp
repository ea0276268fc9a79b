// The validation of the Vulkan tests themselves: the layer reports to the settings' callback, and the
// product enables nothing unless asked.

#include "VkTestSupport.h"

namespace {

class VkValidation : public vktest::ContextFixture
{
};

TEST_F(VkValidation, ErrorsReachTheSettingsCallback)
{
    auto errors = std::make_shared<std::vector<std::string>>();
    QxVkContext* context = makeContext(16, 16, [errors](QxVkContextSettings& settings) {
        // Recorded here instead of failing the test: this test makes an error on purpose.
        settings.mValidationMessage = [errors](VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                               const std::string& text) {
            if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT)
                errors->push_back(text);
        };
    });
    if (!context)
        QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "the Vulkan loader lists none");
    ASSERT_NE(context->getDebugMessenger(), VK_NULL_HANDLE);
    EXPECT_TRUE(errors->empty());
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = 0;
    info.usage = VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
    VkBuffer buffer = VK_NULL_HANDLE;
    // A buffer of size 0 is invalid usage the layer reports (the driver may still make it).
    vkCreateBuffer(context->getDevice(), &info, nullptr, &buffer);
    if (buffer != VK_NULL_HANDLE)
        vkDestroyBuffer(context->getDevice(), buffer, nullptr);
    EXPECT_FALSE(errors->empty());
}

TEST(VkContextSettings, ProductDefaultsEnableNoLayer)
{
    if (!vktest::hasVulkanDevice())
        QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "the Vulkan loader lists none");
    platform::View view(platform::Rect{{0, 0}, {16, 16}});
    QxVkContextSettings settings;
    settings.mSurface = QxVkContextSettings::eSurfaceOffscreen;
    QxVkContext context(&view, settings);
    ASSERT_TRUE(context.isValid());
    EXPECT_TRUE(context.getValidationLayers().empty());
    EXPECT_EQ(context.getDebugMessenger(), VK_NULL_HANDLE);
    EXPECT_TRUE(context.getInstanceExtensions().empty());
    EXPECT_TRUE(context.getDeviceExtensions().empty());
}

} // namespace
