#include "support/VulkanValidation.h"

namespace {

// Views made for Vulkan draw offscreen with the validation layer on (any validation error fails the test),
// and the drivers stay loaded for the whole run, so that LeakSanitizer sees their own data (see the headers).
::testing::Environment* const gVulkan = ::testing::AddGlobalTestEnvironment(new vktest::ValidatedVulkanRenderers);

} // namespace
