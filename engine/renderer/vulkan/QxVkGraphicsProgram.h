#pragma once

#include "renderer/vulkan/QxVkObject.h"

#include <vulkan/vulkan.h>

class QxGraphicsProgram;
class QxVkRenderer;

// The Vulkan back-end object of a program: the shader modules of its two code texts, which hold SPIR-V
// words (the built-in programs, or program files a technique names). Pipelines are built from the modules
// and specialise them; a pipeline already built keeps working after the modules are gone.
//
// The code texts are checked (QxVkSpirvValidator) before they reach the driver: a text that is not a valid
// SPIR-V 1.0 module of its stage gives no module, and one line on the standard error stream says why. So
// does a device that could not be made. A program with a missing module is not complete: no pipeline may be
// built from it. Render thread only.
class QxVkGraphicsProgram : public QxVkObject
{
public:
    // Makes the vertex module, then the fragment module, on the renderer's device.
    QxVkGraphicsProgram(QxVkRenderer* renderer, const QxGraphicsProgram* program);
    ~QxVkGraphicsProgram() override;

    // Destroys the fragment module, then the vertex module, and nulls them; again does nothing. Once the
    // device is gone (context lost) the modules are forgotten instead.
    void cleanup() override;
    // Makes the engine program the render state's current program.
    void enable(QxRenderer* renderer, const QxGraphicsProgram* program,
                const QxShaderParameters* parameters) override;
    void release() override;

    const QxGraphicsProgram* getProgram() const { return mProgram; }
    VkShaderModule getVertexModule() const { return mVertexModule; }
    VkShaderModule getFragmentModule() const { return mFragmentModule; }
    // Both modules exist.
    bool isComplete() const { return mVertexModule != VK_NULL_HANDLE && mFragmentModule != VK_NULL_HANDLE; }

private:
    const QxGraphicsProgram* mProgram;
    VkShaderModule mVertexModule = VK_NULL_HANDLE;
    VkShaderModule mFragmentModule = VK_NULL_HANDLE;
};
