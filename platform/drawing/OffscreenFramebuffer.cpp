/*
 * Sets up OpenGL ES renderbuffers as a drawing target and reads finished frames back as images. A
 * surface is made by create, which ends in bind; a frame is then drawn, finished by present and
 * fetched by capture, in that order. Because capture reads the plain framebuffer, with
 * multisampling it shows nothing drawn since the last present. A non-zero mFramebuffer marks that
 * a surface exists, and bind, present and capture return early without one. The storage helpers
 * act on whichever renderbuffer is bound at the time.
 */
#include "platform/drawing/OffscreenFramebuffer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Gives 0 for eNoDepth, which is no storage format: create calls this only after testing for a
// depth buffer.
GLenum internalFormat(OffscreenFramebuffer::DepthFormat depth)
{
    switch (depth) {
    case OffscreenFramebuffer::eDepth16:
        return GL_DEPTH_COMPONENT16;
    case OffscreenFramebuffer::eDepth24:
        return GL_DEPTH_COMPONENT24;
    case OffscreenFramebuffer::eDepth24Stencil8:
        return GL_DEPTH24_STENCIL8;
    default:
        return 0;
    }
}

// Depth with stencil is one packed renderbuffer, so it goes to the combined attachment point.
GLenum attachmentPoint(OffscreenFramebuffer::DepthFormat depth)
{
    return depth == OffscreenFramebuffer::eDepth24Stencil8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
}

// Errors left by earlier calls would be taken for those of the storage calls.
void clearErrors()
{
    // The limit of 16 ends the loop even if GL never stops returning an error.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

std::string hex(unsigned value)
{
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

// Leaves the new renderbuffer bound, because allocate works on the binding and takes no name.
GLuint makeRenderbuffer()
{
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    return name;
}

// The storage of the bound renderbuffer; false when the driver refused it or gave fewer samples.
bool allocate(GLsizei samples, GLenum format, GLsizei width, GLsizei height)
{
    clearErrors();
    if (samples > 0)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    if (glGetError() != GL_NO_ERROR)
        return false;
    // GL may grant more samples than asked: 4 asked and 8 granted passes, while fewer than 4
    // counts as a refusal.
    GLint granted = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &granted);
    return granted >= samples;
}

} // namespace

OffscreenFramebuffer::~OffscreenFramebuffer()
{
    destroy();
}

bool OffscreenFramebuffer::create(int width, int height, bool multisample, DepthFormat depth, Error* error)
{
    // The old surface goes before the size is checked, so a call refused for its size still loses
    // it.
    destroy();
    auto failure = [error](int code, const std::string& reason) {
        if (error)
            *error = Error{"GL", code, reason};
        return false;
    };
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (width < 1 || height < 1 || width > mscMaxSide || height > mscMaxSide || width > maxSize ||
        height > maxSize)
        return failure(1, "a surface of " + std::to_string(width) + " x " + std::to_string(height) +
                              " pixels cannot be made (sides from 1 to " +
                              std::to_string(std::min(maxSize, mscMaxSide)) + ")");

    // Queried after destroy(): deleting a bound object resets its binding to 0, so these names are
    // not those of the surface just deleted.
    GLint previousRenderbuffer = 0;
    GLint previousFramebuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRenderbuffer);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    mWidth = width;
    mHeight = height;
    mMultisampled = multisample;
    mDepth = depth;

    std::string problem;
    auto check = [&](const char* what) {
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE && problem.empty())
            problem = std::string("the ") + what + " framebuffer is incomplete (status " + hex(status) + ")";
    };
    glGenFramebuffers(1, &mFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    mColorRenderbuffer = makeRenderbuffer();
    if (!allocate(0, GL_RGBA8, width, height))
        problem = "the colour storage was refused";
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mColorRenderbuffer);
    // With multisampling the plain framebuffer gets no depth buffer, since it only receives the
    // resolved colour.
    if (!multisample && depth != eNoDepth && problem.empty()) {
        mDepthRenderbuffer = makeRenderbuffer();
        if (!allocate(0, internalFormat(depth), width, height))
            problem = "the depth storage was refused";
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachmentPoint(depth), GL_RENDERBUFFER, mDepthRenderbuffer);
    }
    // Skipped after a refused allocation, so that the refusal stays the reported reason.
    if (problem.empty())
        check("plain");
    if (multisample && problem.empty()) {
        glGenFramebuffers(1, &mMsaaFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, mMsaaFramebuffer);
        mMsaaColorRenderbuffer = makeRenderbuffer();
        if (!allocate(mscSamples, GL_RGBA8, width, height))
            problem = "the multisampled colour storage was refused";
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mMsaaColorRenderbuffer);
        // Depth uses the same sample count as colour; a framebuffer with differing counts would be
        // incomplete.
        if (depth != eNoDepth && problem.empty()) {
            mMsaaDepthRenderbuffer = makeRenderbuffer();
            if (!allocate(mscSamples, internalFormat(depth), width, height))
                problem = "the multisampled depth storage was refused";
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachmentPoint(depth), GL_RENDERBUFFER,
                                      mMsaaDepthRenderbuffer);
        }
        if (problem.empty())
            check("multisampled");
    }

    // The renderbuffer binding is put back on success too; the framebuffer binding only on
    // failure, as bind() replaces it otherwise.
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previousRenderbuffer));
    if (!problem.empty()) {
        // Must come before the rebinding, since deleting a bound framebuffer leaves 0 bound. It
        // also zeroes mWidth and mHeight, so the message uses the parameters.
        destroy();
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
        return failure(2, "a surface of " + std::to_string(width) + " x " + std::to_string(height) +
                              " pixels cannot be made: " + problem);
    }
    bind();
    return true;
}

void OffscreenFramebuffer::destroy()
{
    // Names are deleted once: each is zeroed as it goes.
    auto deleteRenderbuffer = [](unsigned& name) {
        if (name != 0)
            glDeleteRenderbuffers(1, &name);
        name = 0;
    };
    auto deleteFramebuffer = [](unsigned& name) {
        if (name != 0)
            glDeleteFramebuffers(1, &name);
        name = 0;
    };
    deleteRenderbuffer(mMsaaDepthRenderbuffer);
    deleteRenderbuffer(mMsaaColorRenderbuffer);
    deleteFramebuffer(mMsaaFramebuffer);
    deleteRenderbuffer(mDepthRenderbuffer);
    deleteRenderbuffer(mColorRenderbuffer);
    deleteFramebuffer(mFramebuffer);
    // mMultisampled and mDepth stay as they were: bind and present test exists() before looking at
    // them.
    mWidth = 0;
    mHeight = 0;
}

void OffscreenFramebuffer::bind()
{
    if (!exists())
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, mMultisampled ? mMsaaFramebuffer : mFramebuffer);
    glViewport(0, 0, mWidth, mHeight);
    glScissor(0, 0, mWidth, mHeight);
}

void OffscreenFramebuffer::present()
{
    if (!exists())
        return;
    if (mMultisampled) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, mMsaaFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mFramebuffer);
        // Both rectangles are the same because a multisample resolve in OpenGL ES 3.0 cannot scale
        // or shift.
        glBlitFramebuffer(0, 0, mWidth, mHeight, 0, 0, mWidth, mHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // The multisampled contents are not needed again: the driver need not keep them.
        std::vector<GLenum> attachments = {GL_COLOR_ATTACHMENT0};
        // Depth and stencil are listed separately here, so eDepth24Stencil8 gives three entries
        // with the colour.
        if (mDepth != eNoDepth)
            attachments.push_back(GL_DEPTH_ATTACHMENT);
        if (mDepth == eDepth24Stencil8)
            attachments.push_back(GL_STENCIL_ATTACHMENT);
        // Has to follow the blit, which reads these contents; the multisampled framebuffer is
        // still the read target here.
        glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLsizei>(attachments.size()), attachments.data());
        // Binds it for reading and drawing again, so the next frame can be drawn without another
        // bind().
        glBindFramebuffer(GL_FRAMEBUFFER, mMsaaFramebuffer);
    }
    glFinish();
}

Image OffscreenFramebuffer::capture() const
{
    if (!exists())
        return Image();
    GLint previousRead = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    // Only the read binding is changed and put back; the framebuffer being drawn into stays bound.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mFramebuffer);
    // Rows of 4 x width bytes are always multiples of 4, so this alignment adds no padding and the
    // rows match Image's layout.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    Image image(mWidth, mHeight);
    glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, image.mPixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    const size_t rowBytes = static_cast<size_t>(mWidth) * 4;
    std::vector<std::uint8_t> row(rowBytes);
    // Swaps rows from the outside inwards. With a height of 5, rows 0 and 4 and rows 1 and 3
    // change places and row 2 stays.
    for (int r = 0; r < mHeight / 2; ++r) {
        std::uint8_t* top = image.pixel(0, r);
        std::uint8_t* bottom = image.pixel(0, mHeight - 1 - r);
        std::memcpy(row.data(), top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, row.data(), rowBytes);
    }
    return image;
}

} // namespace platform
