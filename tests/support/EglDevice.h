#pragma once

#include "support/RequiredDevices.h"

#include "platform/drawing/GLESContext.h"

#include <gtest/gtest.h>

#include <string>

// Skips the test (fails it under QX_REQUIRE_DEVICES=1) where no EGL device can make a GL ES 2 context.
#define REQUIRE_EGL_DEVICE()                                                                                      \
    do {                                                                                                          \
        std::string qxWhy;                                                                                        \
        if (!platform::GLESContext::isAvailable(&qxWhy))                                                          \
            QX_SKIP_OR_FAIL_WITHOUT("EGL device", qxWhy);                                                         \
    } while (false)

#include "platform/drawing/OffscreenFramebuffer.h"

#include <memory>

// A current GL ES 2 context with an offscreen framebuffer of one size, bound, for tests that draw real frames
// and read them back; both go when it does.
class OffscreenGLES
{
public:
    OffscreenGLES() = default;
    OffscreenGLES(const OffscreenGLES&) = delete;
    OffscreenGLES& operator=(const OffscreenGLES&) = delete;
    ~OffscreenGLES()
    {
        mFramebuffer.destroy();
        if (mContext)
            mContext->doneCurrent();
    }

    ::testing::AssertionResult create(int width, int height, platform::OffscreenFramebuffer::DepthFormat depth)
    {
        platform::Error error;
        mContext = platform::GLESContext::create(&error);
        if (!mContext)
            return ::testing::AssertionFailure() << error.mReason;
        if (!mContext->makeCurrent())
            return ::testing::AssertionFailure() << "cannot make the context current";
        if (!mFramebuffer.create(width, height, false, depth, &error))
            return ::testing::AssertionFailure() << error.mReason;
        mFramebuffer.bind();
        return ::testing::AssertionSuccess();
    }

    platform::OffscreenFramebuffer& framebuffer() { return mFramebuffer; }

private:
    std::unique_ptr<platform::GLESContext> mContext;
    platform::OffscreenFramebuffer mFramebuffer;
};
