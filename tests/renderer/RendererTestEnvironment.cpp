#include "support/VulkanValidation.h"

namespace {

// The render tests' Vulkan renderers draw offscreen with the validation layer on: any validation error
// fails the test.
::testing::Environment* const gVulkan = ::testing::AddGlobalTestEnvironment(new vktest::ValidatedVulkanRenderers);

} // namespace
