#pragma once

#include "platform/drawing/Image.h"
#include "platform/runtime/Error.h"

namespace platform {

// The surface a headless OpenGL ES context draws into: a framebuffer with a colour (RGBA 8) and an optional
// depth renderbuffer, and with multisampling a 4-sample framebuffer drawn into and resolved into the plain
// one when the frame is presented. Frames are read back from the plain one.
//
// Every call needs the context it was made in to be current (an OpenGL ES 3.0 context: GLESContext).
class OffscreenFramebuffer
{
public:
    enum DepthFormat
    {
        eNoDepth,
        eDepth16,
        eDepth24,
        // Depth with an 8-bit stencil buffer.
        eDepth24Stencil8
    };

    static constexpr int mscSamples = 4;
    // Largest side accepted, in pixels (the driver may allow less).
    static constexpr int mscMaxSide = 16384;

    OffscreenFramebuffer() = default;
    OffscreenFramebuffer(const OffscreenFramebuffer&) = delete;
    OffscreenFramebuffer& operator=(const OffscreenFramebuffer&) = delete;
    // destroy().
    ~OffscreenFramebuffer();

    // Makes the surface (replacing one it had) and leaves it bound, with the viewport and the scissor box
    // covering it. On failure nothing it made is left, the framebuffer and renderbuffer bound before are
    // bound again, and the reason is in `error`: a size out of range, storage the driver refuses (the
    // multisampled storage included) or an incomplete framebuffer.
    bool create(int width, int height, bool multisample, DepthFormat depth, Error* error = nullptr);
    // Deletes the GL objects; nothing without a surface.
    void destroy();
    bool exists() const { return mFramebuffer != 0; }

    // Binds the framebuffer frames are drawn into (the multisampled one with multisampling) and sets the
    // viewport and the scissor box to the whole surface.
    void bind();
    // Ends a frame: with multisampling resolves it into the plain framebuffer and discards the multisampled
    // attachments; then waits until GL has finished, so the frame can be read back.
    void present();
    // Reads the presented frame back, rows flipped so that the top row comes first (GL's first row is the
    // bottom one). An empty image without a surface.
    Image capture() const;

    int getWidth() const { return mWidth; }
    int getHeight() const { return mHeight; }
    bool isMultisampled() const { return mMultisampled; }

private:
    int mWidth = 0;
    int mHeight = 0;
    bool mMultisampled = false;
    DepthFormat mDepth = eNoDepth;
    unsigned mFramebuffer = 0;
    unsigned mColorRenderbuffer = 0;
    unsigned mDepthRenderbuffer = 0;
    unsigned mMsaaFramebuffer = 0;
    unsigned mMsaaColorRenderbuffer = 0;
    unsigned mMsaaDepthRenderbuffer = 0;
};

} // namespace platform
