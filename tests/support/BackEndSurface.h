#pragma once

// Render tests run on both back ends: where a test's renderer (or viewer) draws, and how its frame is read
// back. OpenGL ES 2 draws into an offscreen framebuffer of a headless context made current here; Vulkan into
// the offscreen target of a renderer made by the renderer factory for a view of the same size, validated as
// support/VulkanValidation.h says (its environment must be registered in the test program). Both pictures
// have their top row first. A test parametrised by BackEnd starts with REQUIRE_BACK_END(GetParam()).

#include "support/EglDevice.h"
#include "support/VulkanValidation.h"

#include "application/QxViewer.h"
#include "platform/drawing/Image.h"
#include "platform/views/View.h"
#include "renderer/QxRenderer.h"
#include "renderer/QxRendererFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

enum class BackEnd
{
    eGLES2,
    eVulkan
};

// For INSTANTIATE_TEST_SUITE_P: "GLES2" or "Vulkan".
inline std::string backEndName(const testing::TestParamInfo<BackEnd>& info)
{
    return info.param == BackEnd::eGLES2 ? "GLES2" : "Vulkan";
}

inline auto bothBackEnds()
{
    return testing::Values(BackEnd::eGLES2, BackEnd::eVulkan);
}

#define REQUIRE_BACK_END(backEnd)                                                                                 \
    do {                                                                                                          \
        if ((backEnd) == BackEnd::eGLES2)                                                                         \
            REQUIRE_EGL_DEVICE();                                                                                 \
        else                                                                                                      \
            REQUIRE_VULKAN_DEVICE();                                                                              \
    } while (false)

class BackEndSurface
{
public:
    BackEndSurface() = default;
    BackEndSurface(const BackEndSurface&) = delete;
    BackEndSurface& operator=(const BackEndSurface&) = delete;

    // The surface (OpenGL ES 2: with a 24-bit depth and 8-bit stencil buffer, bound) or the view.
    ::testing::AssertionResult create(BackEnd backEnd, int width, int height)
    {
        mBackEnd = backEnd;
        if (backEnd == BackEnd::eGLES2)
            return mGLES.create(width, height, platform::OffscreenFramebuffer::eDepth24Stencil8);
        mView = std::make_unique<platform::View>(platform::Rect{{0, 0}, {double(width), double(height)}});
        mView->setContentScaleFactor(1.0);
        return ::testing::AssertionSuccess();
    }

    BackEnd backEnd() const { return mBackEnd; }
    bool isVulkan() const { return mBackEnd == BackEnd::eVulkan; }
    // The viewer's renderer code and the layer it is made for.
    int rendererCode() const
    {
        return isVulkan() ? QxEngine::QxViewer::eRendererVulkan : QxEngine::QxViewer::eRendererOpenGLES2;
    }
    void* layer() const { return mView.get(); }
    // The engine's technique file of the back end.
    std::string techniqueFile() const
    {
        return isVulkan() ? "internal://techniques.vk.xml" : "internal://techniques.ogles2.xml";
    }

    // A renderer of the back end drawing here.
    std::unique_ptr<QxRenderer> makeRenderer() const
    {
        return QxRendererFactory::create(isVulkan() ? QxRenderer::eTypeVulkan : QxRenderer::eTypeOpenGLES2,
                                         nullptr, layer());
    }
    // Whether `renderer` is what a test of the back end must draw with (Vulkan: validated).
    ::testing::AssertionResult drawsWith(const QxRenderer* renderer) const
    {
        if (isVulkan())
            return vktest::isValidatedVulkan(renderer);
        if (!renderer || renderer->getType() != QxRenderer::eTypeOpenGLES2)
            return ::testing::AssertionFailure() << "not the OpenGL ES 2 renderer";
        return ::testing::AssertionSuccess();
    }

    // Whether pictures of the back end are compared in all four channels. Vulkan's target stays opaque (its
    // blending adds the alpha channel up, which the screen does not show), where OpenGL ES 2 blends the
    // alpha channel as the colours: only the colours are compared.
    bool comparesAlpha() const { return !isVulkan(); }
    // A picture's name in render-output/ for this back end.
    std::string pictureName(const std::string& name) const { return name + (isVulkan() ? "-vulkan" : ""); }

    // Before a frame: OpenGL ES 2 draws into the bound framebuffer.
    void bind()
    {
        if (!isVulkan())
            mGLES.framebuffer().bind();
    }
    // After the renderer's endFrame: the frame, read back (empty when it cannot be).
    platform::Image finish(QxRenderer& renderer)
    {
        if (!isVulkan()) {
            mGLES.framebuffer().present();
            return mGLES.framebuffer().capture();
        }
        std::vector<unsigned char> rgba;
        platform::Image image;
        if (!renderer.readLastFrame(rgba, image.mWidth, image.mHeight)) {
            ADD_FAILURE() << "the Vulkan renderer's frame cannot be read back";
            return platform::Image();
        }
        image.mPixels.assign(rgba.begin(), rgba.end());
        return image;
    }

private:
    BackEnd mBackEnd = BackEnd::eGLES2;
    OffscreenGLES mGLES;
    std::unique_ptr<platform::View> mView;
};
