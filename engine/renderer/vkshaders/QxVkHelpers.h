#pragma once

#include "renderer/vkshaders/QxVkSpirvValidator.h"

#include <vulkan/vulkan.h>

// A shader module made from the SPIR-V file at `path` for `stage` (any stage by default), or null: the file
// is read whole only when it is a regular file of at most QxVkSpirvValidator::mscMaxSize bytes, and its bytes
// reach the driver only when QxVkSpirvValidator accepts them. A refusal, an unreadable file, a null device or
// a failed creation is logged in one line. The built-in programs do not come this way (they are resources,
// see QxVkGraphicsProgram). Any thread that may use the device.
VkShaderModule CreateShaderModuleHelper(VkDevice& device, const char* path,
                                        QxVkSpirvValidator::Stage stage = QxVkSpirvValidator::eAnyStage);
