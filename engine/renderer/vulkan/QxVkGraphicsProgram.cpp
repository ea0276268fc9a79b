/*
 * Turns the two SPIR-V texts of an engine program into Vulkan shader modules and offers that
 * program to the renderer as its current one. The constructor sends each text through
 * createModule, which validates it into 32-bit words before the driver sees it, so a refused text
 * leaves its own module null without affecting the other. cleanup gives the modules back and also
 * serves the destructor. enable and release only pass the engine program on to the renderer.
 */
#include "renderer/vulkan/QxVkGraphicsProgram.h"

#include "renderer/QxGraphicsProgram.h"
#include "renderer/vkdevice/QxVkCheckResult.h"
#include "renderer/vkshaders/QxVkSpirvValidator.h"
#include "renderer/vulkan/QxVkRenderer.h"

#include <string>
#include <vector>

namespace {

const char* const gFile = "engine/renderer/vulkan/QxVkGraphicsProgram";

// The module of one code text, or null after a logged refusal or failure.
VkShaderModule createModule(VkDevice device, const std::string& code, QxVkSpirvValidator::Stage stage,
                            unsigned long line, const char* callText)
{
    const char* const stageName = QxVkSpirvValidator::stageName(stage);
    if (device == VK_NULL_HANDLE) {
        logVkProblem(std::string("no device for the ") + stageName + " module of a program");
        return VK_NULL_HANDLE;
    }
    // The driver reads this vector rather than the text because pCode needs 32-bit alignment,
    // which the bytes of a std::string need not have.
    std::vector<uint32_t> words;
    std::string reason;
    if (!QxVkSpirvValidator::validate(code, stage, words, reason)) {
        logVkProblem(std::string("refused the ") + stageName + " code of a program: " + reason);
        return VK_NULL_HANDLE;
    }
    VkShaderModuleCreateInfo lShaderCreateInfo{};
    lShaderCreateInfo.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    // In bytes, not words: 300 words give 1200. The vector may die on return, as Vulkan does not
    // keep pCode after the call.
    lShaderCreateInfo.codeSize = words.size() * sizeof(uint32_t);
    lShaderCreateInfo.pCode = words.data();
    VkShaderModule module = VK_NULL_HANDLE;
    if (checkVkResult(vkCreateShaderModule(device, &lShaderCreateInfo, nullptr, &module), gFile, line,
                      "QxVkGraphicsProgram", callText) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    return module;
}

} // namespace

QxVkGraphicsProgram::QxVkGraphicsProgram(QxVkRenderer* renderer, const QxGraphicsProgram* program)
    : QxVkObject(renderer), mProgram(program)
{
    // Both modules stay null here, so isComplete is false and cleanup finds nothing to destroy.
    if (!program) {
        logVkProblem("a program without code has no modules");
        return;
    }
    const VkDevice device = renderer->getContext().getDevice();
    mVertexModule = createModule(
        device, program->getVertexSource(), QxVkSpirvValidator::eVertex, __LINE__,
        "vkCreateShaderModule(pRenderer->getContext().mDevice, &lShaderCreateInfo, NULL, &mVertexModule)");
    // Attempted even when the vertex module came back null, so one construction reports the
    // problems of both texts.
    mFragmentModule = createModule(
        device, program->getFragmentSource(), QxVkSpirvValidator::eFragment, __LINE__,
        "vkCreateShaderModule(pRenderer->getContext().mDevice, &lShaderCreateInfo, NULL, &mFragmentModule)");
}

QxVkGraphicsProgram::~QxVkGraphicsProgram()
{
    cleanup();
}

void QxVkGraphicsProgram::cleanup()
{
    // The renderer is read here even from the destructor, so it must outlive this object.
    const VkDevice device = mVkRenderer->getContext().getDevice();
    if (device != VK_NULL_HANDLE && !isContextLost()) {
        if (mFragmentModule != VK_NULL_HANDLE)
            vkDestroyShaderModule(device, mFragmentModule, nullptr);
        if (mVertexModule != VK_NULL_HANDLE)
            vkDestroyShaderModule(device, mVertexModule, nullptr);
    }
    // Nulled on both paths, so the destructor can run after an explicit cleanup without destroying
    // a handle twice.
    mFragmentModule = VK_NULL_HANDLE;
    mVertexModule = VK_NULL_HANDLE;
}

void QxVkGraphicsProgram::enable(QxRenderer*, const QxGraphicsProgram*, const QxShaderParameters*)
{
    mVkRenderer->setCurrentProgram(mProgram);
}

void QxVkGraphicsProgram::release()
{
    // This may drop the last reference to the object, so no member may be touched after the call.
    mVkRenderer->releaseObject(mProgram, this);
}
