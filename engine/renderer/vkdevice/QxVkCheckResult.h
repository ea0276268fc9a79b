#pragma once

#include <string>

#include <vulkan/vulkan.h>

// The result check of every Vulkan call whose result the back end tests. A result other than VK_SUCCESS
// writes one line to the standard error stream,
//   FAIL VK_ASSERT in <function>@<file>:<line> <call text> returned <result as a signed number>
// and flushes it; the result is returned unchanged, so the caller decides whether to go on. `file` is the
// calling source file ("engine/renderer/vulkan/QxVkContext"), `function` and `callText` fixed texts of the
// caller. Any thread.
VkResult checkVkResult(VkResult result, const char* file, unsigned long line, const char* function,
                       const char* callText);

// One line about a Vulkan failure that has no result code of its own ("no memory type qualifies"), in the
// same stream as checkVkResult. Any thread.
void logVkProblem(const std::string& text);
