#include "support/VulkanDriversResident.h"

namespace {

// Kept loaded for the whole run, so that LeakSanitizer sees the drivers' own data (see the header).
::testing::Environment* const gDrivers = ::testing::AddGlobalTestEnvironment(new vktest::VulkanDriversResident);

} // namespace
