#pragma once

#include "platform/runtime/Error.h"

#include <memory>
#include <string>

namespace platform {

// A headless OpenGL ES context on EGL, with no window: an OpenGL ES 3.0 context (which runs OpenGL ES 2
// code, and adds the multisample storage, blit and invalidate calls that the framebuffers use) on Mesa's
// surfaceless platform, or on the first EGL device, or on the default display. Without a surfaceless
// extension a 1 x 1 pbuffer stands in for the missing surface. Draw into an OffscreenFramebuffer.
//
// A context is current on one thread at a time; make it current before any GL call.
class GLESContext
{
public:
    // A new context, or null with the reason in `error` (domain "EGL", code the EGL error).
    static std::unique_ptr<GLESContext> create(Error* error = nullptr);
    // Whether an EGL display can be opened and initialised at all (the machine has an EGL device); `why`
    // receives the reason when not.
    static bool isAvailable(std::string* why = nullptr);

    GLESContext(const GLESContext&) = delete;
    GLESContext& operator=(const GLESContext&) = delete;
    // Releases the context first when it is current on this thread.
    ~GLESContext();

    // Makes the context current on the calling thread. False when EGL refuses.
    bool makeCurrent();
    // Leaves the calling thread without a current context when this one is current there.
    void doneCurrent();
    bool isCurrent() const;

    // Whatever context is current on the calling thread, ours or anyone's (or none), so that work that
    // makes another context current can leave the thread as it found it.
    class SavedCurrent
    {
    public:
        // Makes the saved context current again (none current when none was).
        void restore() const;
        bool isNone() const { return mContext == nullptr; }

    private:
        friend class GLESContext;
        void* mDisplay = nullptr;
        void* mDraw = nullptr;
        void* mRead = nullptr;
        void* mContext = nullptr;
    };
    static SavedCurrent saveCurrent();

    // GL_RENDERER and GL_VERSION as the driver reports them (read once, when the context was made).
    const std::string& getRendererName() const { return mRendererName; }
    const std::string& getVersion() const { return mVersion; }

private:
    struct Private;

    explicit GLESContext(std::unique_ptr<Private> p);

    std::unique_ptr<Private> mPrivate;
    std::string mRendererName;
    std::string mVersion;
};

} // namespace platform
