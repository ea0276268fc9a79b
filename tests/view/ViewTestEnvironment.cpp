#include "support/VulkanDriversResident.h"

namespace {

// Views made for Vulkan draw with the Vulkan renderer: its drivers stay loaded for the whole run, so that
// LeakSanitizer sees their own data (see the header).
::testing::Environment* const gDrivers = ::testing::AddGlobalTestEnvironment(new vktest::VulkanDriversResident);

} // namespace
