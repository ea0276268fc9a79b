#include "renderer/vkdevice/QxVkCheckResult.h"

#include <iostream>
#include <sstream>

VkResult checkVkResult(VkResult result, const char* file, unsigned long line, const char* function,
                       const char* callText)
{
    if (result == VK_SUCCESS)
        return result;
    // One write of the whole line, so that lines of several threads do not interleave.
    std::ostringstream text;
    text << "FAIL VK_ASSERT in " << function << "@" << file << ":" << line << " " << callText << " returned "
         << static_cast<int>(result) << "\n";
    std::cerr << text.str() << std::flush;
    return result;
}

void logVkProblem(const std::string& text)
{
    std::cerr << ("Vulkan: " + text + "\n") << std::flush;
}
