#pragma once

#include "Renderer/Vk/QxVkGraphicsProgram.h"
#include "Renderer/Vk/QxVkRenderer.h"
#include "application/loading/QxFileAccess.h"
#include "application/loading/QxResourceAccessHolder.h"
#include "application/loading/QxResourceAccessRegistry.h"
#include "foundation/QxDataBuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The bytes of an engine built-in resource ("sky.vk.vert.spv"), read as the technique library reads it; ""
// when there is none.
inline std::string readBuiltIn(const std::string& name)
{
    QxResourceAccessRegistry registry;
    QxResourceAccessHolder access;
    access.setRegistry(&registry);
    QxDataBuffer buffer;
    if (!QxEngine::loadResource("internal://" + name, &buffer, &access, false))
        return {};
    return std::string(reinterpret_cast<const char*>(buffer.getData()), buffer.getSize());
}

// Where the validation layer's error messages go; made before the renderer's context, whose messenger
// writes into it from the instance's creation on.
struct VkValidationErrors
{
    std::vector<std::string> mErrors;
};

// The Vulkan renderer with the interface operations it does not implement yet as no-ops, so that the
// program tests can make one: its context and the programs' device. Validation is on; every error message
// is kept in errors().
class VkProgramTestRenderer : private VkValidationErrors, public QxVkRenderer
{
public:
    static QxVkContextSettings settings(std::vector<std::string>& errors, QxVkContextSettings::SurfaceKind surface)
    {
        QxVkContextSettings s;
        s.mSurface = surface;
        s.mValidation = true;
        s.mValidationMessage = [&errors](VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                         const std::string& text) {
            if (severity >= VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT)
                errors.push_back(text);
        };
        return s;
    }

    explicit VkProgramTestRenderer(
        QxVkContextSettings::SurfaceKind surface = QxVkContextSettings::eSurfaceOffscreen)
        : QxVkRenderer(nullptr, nullptr, settings(mErrors, surface))
    {}

    const std::vector<std::string>& errors() const { return mErrors; }

    void startFrame(QxCamera2*) override {}
    void endFrame() override {}
    void setViewport(int, int, int, int) override {}
    void clearBuffers(unsigned int) override {}
    void setAlphaState(const QxAlphaState*) override {}
    void setBlendState(const QxBlendState*) override {}
    void setCullState(const QxCullState*) override {}
    void setClearState(const QxClearState*) override {}
    void setColorMaskState(const QxColorMaskState*) override {}
    void setDepthState(const QxDepthState*) override {}
    void setFogState(const QxFogState*) override {}
    void setLightState(const QxLightState*) override {}
    void setMaterialState(const QxMaterialState*) override {}
    void setStencilState(const QxStencilState*) override {}
    void setWireState(const QxWireState*) override {}
    void drawGeometry(const QxGeometry*) override {}
    bool supportsShaders() const override { return true; }
    bool supportsEnhancedShaders() const override { return true; }
    void checkError() override {}
    void enableNullTexture(int) override {}
    QxGraphicsObject* createRenderBatch(const QxRenderBatch*) override { return new QxGraphicsObject(this); }
    QxGraphicsObject* createVertexFormat(const QxVertexFormat*) override { return new QxGraphicsObject(this); }
    QxGraphicsObject* createVertexBuffer(const QxVertexBuffer*) override { return new QxGraphicsObject(this); }
    QxGraphicsObject* createIndexBuffer(const QxIndexBuffer*) override { return new QxGraphicsObject(this); }
    QxGraphicsObject* createTexture2D(const QxTexture2D*) override { return new QxGraphicsObject(this); }
    QxGraphicsObject* createTextureCube(const QxTextureCube*) override { return new QxGraphicsObject(this); }
    QxGraphicsObject* createGraphicsProgram(const QxGraphicsProgram* program, const QxShaderParameters*) override
    {
        return new QxVkGraphicsProgram(this, program);
    }
    QxGraphicsObject* createStateSet(const QxStateSet*) override { return new QxGraphicsObject(this); }
};
