#include "support/VulkanValidation.h"

namespace {

// Views made for Vulkan draw offscreen with the validation layer on: any validation error fails the test.
::testing::Environment* const gVulkan = ::testing::AddGlobalTestEnvironment(new vktest::ValidatedVulkanRenderers);

} // namespace
