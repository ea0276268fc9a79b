/*
 * Loads a shader program from disk in gated steps: measure the file, read it, have
 * QxVkSpirvValidator check the bytes, and hand the driver the aligned copy of words the validator
 * returns. A step that fails is logged and ends in a null handle.
 */
#include "renderer/vkshaders/QxVkHelpers.h"

#include "application/loading/QxFileAccess.h"
#include "renderer/vkdevice/QxVkCheckResult.h"

#include <filesystem>
#include <string>
#include <vector>

VkShaderModule CreateShaderModuleHelper(VkDevice& device, const char* path, QxVkSpirvValidator::Stage stage)
{
    const std::string file = path ? path : "";
    if (device == VK_NULL_HANDLE) {
        logVkProblem("no device for the shader module of \"" + file + "\"");
        return VK_NULL_HANDLE;
    }
    // Measured first, so that a huge file is never read.
    std::error_code error;
    // The error_code overloads report a failure through `error` instead of throwing; an empty path
    // skips the file system altogether.
    const bool regular = !file.empty() && std::filesystem::is_regular_file(file, error);
    const std::uintmax_t size = regular ? std::filesystem::file_size(file, error) : 0;
    if (!regular || error || size > QxVkSpirvValidator::mscMaxSize) {
        logVkProblem("refused the shader file \"" + file + "\": not a readable file of at most " +
                     std::to_string(QxVkSpirvValidator::mscMaxSize) + " bytes");
        return VK_NULL_HANDLE;
    }
    std::vector<uint32_t> words;
    std::string reason;
    // validate checks the size of the bytes actually read, so a file that grew since it was
    // measured is still refused.
    if (!QxVkSpirvValidator::validate(QxEngine::readTextFile(file), stage, words, reason)) {
        logVkProblem("refused the shader file \"" + file + "\": " + reason);
        return VK_NULL_HANDLE;
    }
    VkShaderModuleCreateInfo shaderCreateInfo{};
    shaderCreateInfo.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    // Vulkan counts codeSize in bytes: 100 words give 400.
    shaderCreateInfo.codeSize = words.size() * sizeof(uint32_t);
    shaderCreateInfo.pCode = words.data();
    VkShaderModule lShaderModule = VK_NULL_HANDLE;
    if (checkVkResult(vkCreateShaderModule(device, &shaderCreateInfo, nullptr, &lShaderModule),
                      "engine/renderer/vkshaders/QxVkHelpers", __LINE__, "CreateShaderModuleHelper",
                      "vkCreateShaderModule(device, &shaderCreateInfo, NULL, &lShaderModule)") != VK_SUCCESS)
        return VK_NULL_HANDLE;
    return lShaderModule;
}
