/*
 * Checks headless OpenGL ES contexts and the offscreen surfaces drawn in them, by clearing bands
 * of rows to known colours and comparing the captured pixels. Each test makes a context current
 * before its first GL call, then follows a surface through create, draw, present and capture. The
 * tests share no state beyond the two helpers, but GL's bound framebuffer is carried from call to
 * call, and several expectations depend on it.
 */
#include "support/EglDevice.h"

#include "platform/drawing/GLESContext.h"
#include "platform/drawing/OffscreenFramebuffer.h"

#include <GLES3/gl3.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

using Rgba = std::array<std::uint8_t, 4>;

// Copies the four bytes out, so the result stays valid after a temporary image, such as capture()
// returns, is gone, and compares with ==.
Rgba at(const platform::Image& image, int x, int y)
{
    const std::uint8_t* p = image.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// Clears the rows [y0, y1) (GL rows, from the bottom) of the bound framebuffer to the colour.
void clearRows(int width, int y0, int y1, float r, float g, float b)
{
    glEnable(GL_SCISSOR_TEST);
    // glClear ignores the viewport but obeys the scissor box, so the box alone picks the rows: y0
    // = 2, y1 = 3 clears just row 2.
    glScissor(0, y0, width, y1 - y0);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

} // namespace

TEST(GLESContext, HeadlessContextsRunOpenGLES3AndLiveSideBySide)
{
    REQUIRE_EGL_DEVICE();
    platform::Error error;
    std::unique_ptr<platform::GLESContext> first = platform::GLESContext::create(&error);
    ASSERT_TRUE(first) << error.mReason;
    EXPECT_FALSE(first->isCurrent());
    // rfind with position 0 can match only at the start, so 0 means the version begins with this
    // text.
    EXPECT_EQ(first->getVersion().rfind("OpenGL ES 3", 0), 0u) << first->getVersion();
    EXPECT_FALSE(first->getRendererName().empty());

    std::unique_ptr<platform::GLESContext> second = platform::GLESContext::create(&error);
    ASSERT_TRUE(second) << error.mReason;
    ASSERT_TRUE(first->makeCurrent());
    EXPECT_TRUE(first->isCurrent());
    EXPECT_FALSE(second->isCurrent());
    // Destroying one context leaves the other working.
    second.reset();
    EXPECT_TRUE(first->isCurrent());
    platform::OffscreenFramebuffer surface;
    ASSERT_TRUE(surface.create(2, 2, false, platform::OffscreenFramebuffer::eNoDepth, &error)) << error.mReason;
    // No bind() comes first: the clear reaches the surface because create() leaves its framebuffer
    // bound.
    clearRows(2, 0, 2, 1.0f, 0.0f, 0.0f);
    surface.present();
    EXPECT_EQ(at(surface.capture(), 1, 1), (Rgba{255, 0, 0, 255}));
    // Destroyed while the context is still current, since deleting GL objects needs one.
    surface.destroy();
    first->doneCurrent();
    EXPECT_FALSE(first->isCurrent());
}

TEST(OffscreenFramebuffer, CapturesPutTheTopRowFirstWithOrWithoutMultisampling)
{
    REQUIRE_EGL_DEVICE();
    std::unique_ptr<platform::GLESContext> context = platform::GLESContext::create();
    ASSERT_TRUE(context && context->makeCurrent());
    struct Case
    {
        int height;
        bool multisample;
        platform::OffscreenFramebuffer::DepthFormat depth;
    };
    // Odd and even heights, and a single row that is bottom and top at once.
    const Case cases[] = {
        {3, false, platform::OffscreenFramebuffer::eDepth24},
        {4, false, platform::OffscreenFramebuffer::eNoDepth},
        {1, false, platform::OffscreenFramebuffer::eDepth16},
        {3, true, platform::OffscreenFramebuffer::eDepth24Stencil8},
        {4, true, platform::OffscreenFramebuffer::eNoDepth},
    };
    for (const Case& c : cases) {
        platform::OffscreenFramebuffer surface;
        platform::Error error;
        ASSERT_TRUE(surface.create(5, c.height, c.multisample, c.depth, &error)) << error.mReason;
        EXPECT_EQ(surface.isMultisampled(), c.multisample);
        surface.bind();
        // GL row r (from the bottom) gets grey 40 r, the top row red.
        for (int r = 0; r < c.height; ++r)
            clearRows(5, r, r + 1, r * 40 / 255.0f, r * 40 / 255.0f, r * 40 / 255.0f);
        // Comes after the greys because it overwrites the top one; at height 1 it replaces the
        // only row.
        clearRows(5, c.height - 1, c.height, 1.0f, 0.0f, 0.0f);
        surface.present();
        const platform::Image image = surface.capture();
        ASSERT_EQ(image.mWidth, 5);
        ASSERT_EQ(image.mHeight, c.height);
        EXPECT_EQ(at(image, 4, 0), (Rgba{255, 0, 0, 255})) << c.height;
        for (int y = 1; y < c.height; ++y) {
            // Image row y is GL row height - 1 - y: at height 4, row 1 is GL row 2, grey 80, and
            // row 3 is GL row 0, black.
            const std::uint8_t grey = static_cast<std::uint8_t>((c.height - 1 - y) * 40);
            EXPECT_EQ(at(image, 2, y), (Rgba{grey, grey, grey, 255})) << "height " << c.height << " row " << y;
        }
    }
}

TEST(OffscreenFramebuffer, ASurfaceThatCannotBeMadeLeavesNothingAndReportsWhy)
{
    REQUIRE_EGL_DEVICE();
    std::unique_ptr<platform::GLESContext> context = platform::GLESContext::create();
    ASSERT_TRUE(context && context->makeCurrent());
    // Whoever had a framebuffer bound keeps it bound.
    GLuint theirs = 0;
    glGenFramebuffers(1, &theirs);
    // A name other than 0, so a create() that fell back to the default framebuffer would show up
    // below.
    glBindFramebuffer(GL_FRAMEBUFFER, theirs);
    struct Case
    {
        int width;
        int height;
    };
    // Zero, negative, one past the largest side, and a height of 1073741824.
    const Case cases[] = {{0, 10}, {10, -1}, {platform::OffscreenFramebuffer::mscMaxSide + 1, 1}, {1, 1 << 30}};
    for (const Case& c : cases) {
        platform::OffscreenFramebuffer surface;
        platform::Error error;
        EXPECT_FALSE(surface.create(c.width, c.height, true, platform::OffscreenFramebuffer::eDepth24, &error));
        EXPECT_FALSE(surface.exists());
        EXPECT_NE(error.mReason.find("cannot be made"), std::string::npos) << error.mReason;
        EXPECT_TRUE(surface.capture().isEmpty());
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), theirs);
    }
    // A surface made again after a failure is whole.
    platform::OffscreenFramebuffer surface;
    EXPECT_FALSE(surface.create(0, 0, false, platform::OffscreenFramebuffer::eNoDepth));
    platform::Error error;
    ASSERT_TRUE(surface.create(8, 8, true, platform::OffscreenFramebuffer::eDepth24, &error)) << error.mReason;
    // The status is that of the bound framebuffer. The one bound earlier has no attachments and
    // would be incomplete, so this also shows that create() bound the new surface.
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    surface.destroy();
    glDeleteFramebuffers(1, &theirs);
}
