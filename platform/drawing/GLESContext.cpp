/*
 * Opens a headless EGL display, makes an OpenGL ES 3 context on it and switches which context the
 * calling thread has. Creation fills a Private one step at a time, and the destructor of Private
 * undoes as much as was made when a step fails. Initialised displays are recorded in one
 * process-wide set under a mutex and are shared, so a context destroys only its own EGL context
 * and surface. Work that switches contexts for a while calls saveCurrent before and restore after.
 */
#include "platform/drawing/GLESContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <mutex>
#include <set>
#include <sstream>

namespace platform {

namespace {

// Displays are initialised once and stay so for the life of the process: every context of a display shares
// it, and terminating it would unload the driver under the others (and under the leak checker's feet).
std::mutex gDisplaysMutex;
std::set<EGLDisplay> gDisplays;

// Compares whole words, because a substring search would also accept a longer extension name
// containing this one. A null list, which eglQueryString returns on failure, counts as having no
// extensions.
bool hasExtension(const char* extensions, const std::string& name)
{
    if (!extensions)
        return false;
    std::istringstream words(extensions);
    std::string word;
    while (words >> word)
        if (word == name)
            return true;
    return false;
}

std::string hex(EGLint code)
{
    std::ostringstream text;
    text << "0x" << std::hex << code;
    return text.str();
}

// The code is given both as the number and in the text, so EGL_NOT_INITIALIZED reads as 0x3001.
bool fail(Error* error, EGLint code, const std::string& reason)
{
    if (error)
        *error = Error{"EGL", code, reason + " (EGL error " + hex(code) + ")"};
    return false;
}

// The lock is held across eglInitialize, so two threads opening the same display do not both
// initialise it. A display that fails is not recorded, and the next call tries it again.
bool initialise(EGLDisplay display)
{
    if (display == EGL_NO_DISPLAY)
        return false;
    std::lock_guard<std::mutex> lock(gDisplaysMutex);
    if (gDisplays.count(display))
        return true;
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglInitialize(display, &major, &minor))
        return false;
    gDisplays.insert(display);
    return true;
}

// An initialised display without a window system: Mesa's surfaceless platform, else the first EGL device,
// else the default display (which EGL_PLATFORM may point at a headless platform).
EGLDisplay openDisplay(std::string& why)
{
    // Asked without a display, EGL lists the client extensions, which tell what kinds of display
    // can be opened.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay && hasExtension(client, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (initialise(display))
            return display;
    }
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    if (getPlatformDisplay && queryDevices && hasExtension(client, "EGL_EXT_platform_device")) {
        EGLDeviceEXT devices[8] = {};
        EGLint count = 0;
        // At most eight devices are tried, in the order EGL lists them, and the first whose
        // display initialises is taken.
        if (queryDevices(8, devices, &count)) {
            for (EGLint i = 0; i < count; ++i) {
                EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
                if (initialise(display))
                    return display;
            }
        }
    }
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (initialise(display))
        return display;
    // EGL keeps only the error of the thread's latest call, so this code belongs to the default
    // display, the last one tried.
    why = "no EGL display can be initialised: neither Mesa's surfaceless platform, nor an EGL device, nor the "
          "default display (EGL error " +
          hex(eglGetError()) + ")";
    return EGL_NO_DISPLAY;
}

} // namespace

struct GLESContext::Private
{
    EGLDisplay mDisplay = EGL_NO_DISPLAY;
    EGLContext mContext = EGL_NO_CONTEXT;
    // Only where the display cannot make a context current without a surface.
    EGLSurface mSurface = EGL_NO_SURFACE;

    ~Private()
    {
        if (mDisplay == EGL_NO_DISPLAY)
            return;
        // EGL puts off destroying a context that is still current, so it is released first. Only
        // the calling thread is looked at: a context current on another thread stays current
        // there.
        if (mContext != EGL_NO_CONTEXT && eglGetCurrentContext() == mContext)
            eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (mSurface != EGL_NO_SURFACE)
            eglDestroySurface(mDisplay, mSurface);
        if (mContext != EGL_NO_CONTEXT)
            eglDestroyContext(mDisplay, mContext);
    }
};

bool GLESContext::isAvailable(std::string* why)
{
    std::string reason;
    EGLDisplay display = openDisplay(reason);
    if (display == EGL_NO_DISPLAY) {
        if (why)
            *why = reason;
        return false;
    }
    return true;
}

std::unique_ptr<GLESContext> GLESContext::create(Error* error)
{
    auto p = std::make_unique<Private>();
    std::string why;
    p->mDisplay = openDisplay(why);
    if (p->mDisplay == EGL_NO_DISPLAY) {
        fail(error, EGL_NOT_INITIALIZED, why);
        return nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        fail(error, eglGetError(), "OpenGL ES is not available");
        return nullptr;
    }
    // With this extension a context can be made current with EGL_NO_SURFACE. Without it the
    // configuration must also support pbuffers, whereas a surface type of 0 asks for nothing.
    const bool surfaceless =
        hasExtension(eglQueryString(p->mDisplay, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE,
                                       surfaceless ? 0 : EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // eglChooseConfig also succeeds when nothing matches, so the count has to be checked as well.
    if (!eglChooseConfig(p->mDisplay, configAttributes, &config, 1, &configs) || configs < 1) {
        fail(error, eglGetError(), "no EGL configuration renders OpenGL ES 3");
        return nullptr;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    p->mContext = eglCreateContext(p->mDisplay, config, EGL_NO_CONTEXT, contextAttributes);
    if (p->mContext == EGL_NO_CONTEXT) {
        fail(error, eglGetError(), "no OpenGL ES 3.0 context can be made");
        return nullptr;
    }
    if (!surfaceless) {
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        // The pbuffer uses the context's own configuration, since EGL refuses to make an
        // incompatible surface and context current together.
        p->mSurface = eglCreatePbufferSurface(p->mDisplay, config, pbufferAttributes);
        if (p->mSurface == EGL_NO_SURFACE) {
            fail(error, eglGetError(), "no pbuffer can be made for the context");
            return nullptr;
        }
    }

    // The driver's names, read with the new context current; the caller's context is current again after.
    const EGLDisplay previousDisplay = eglGetCurrentDisplay();
    // These are read before the switch below, after which they would describe the new context.
    const EGLContext previousContext = eglGetCurrentContext();
    const EGLSurface previousDraw = eglGetCurrentSurface(EGL_DRAW);
    const EGLSurface previousRead = eglGetCurrentSurface(EGL_READ);
    if (!eglMakeCurrent(p->mDisplay, p->mSurface, p->mSurface, p->mContext)) {
        fail(error, eglGetError(), "the new OpenGL ES context cannot be made current");
        return nullptr;
    }
    auto text = [](GLenum name) {
        // glGetString returns null on an error, and a std::string must not be built from null.
        const GLubyte* value = glGetString(name);
        return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
    };
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<GLESContext> context(new GLESContext(std::move(p)));
    context->mRendererName = text(GL_RENDERER);
    context->mVersion = text(GL_VERSION);
    if (previousContext != EGL_NO_CONTEXT)
        eglMakeCurrent(previousDisplay, previousDraw, previousRead, previousContext);
    else
        context->doneCurrent();
    return context;
}

GLESContext::GLESContext(std::unique_ptr<Private> p) : mPrivate(std::move(p)) {}

// Defined here, where Private is a complete type, as deleting it through the unique_ptr requires.
GLESContext::~GLESContext() = default;

bool GLESContext::makeCurrent()
{
    return eglMakeCurrent(mPrivate->mDisplay, mPrivate->mSurface, mPrivate->mSurface, mPrivate->mContext) ==
           EGL_TRUE;
}

// Does nothing when another context is current, so a late call cannot take away a context someone
// else has since made current.
void GLESContext::doneCurrent()
{
    if (isCurrent())
        eglMakeCurrent(mPrivate->mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool GLESContext::isCurrent() const
{
    return eglGetCurrentContext() == mPrivate->mContext;
}

GLESContext::SavedCurrent GLESContext::saveCurrent()
{
    SavedCurrent saved;
    saved.mContext = eglGetCurrentContext();
    // Leaves the handles null, which restore takes to mean that no context was current.
    if (saved.mContext == EGL_NO_CONTEXT)
        return saved;
    saved.mDisplay = eglGetCurrentDisplay();
    saved.mDraw = eglGetCurrentSurface(EGL_DRAW);
    saved.mRead = eglGetCurrentSurface(EGL_READ);
    return saved;
}

// Only handles are kept, with no ownership, so the saved context and its surfaces must still exist
// when this is called, and it must run on the thread that is to get them back.
void GLESContext::SavedCurrent::restore() const
{
    if (mContext) {
        eglMakeCurrent(mDisplay, mDraw, mRead, mContext);
        return;
    }
    // Releasing needs the display of the context current now, if any.
    EGLDisplay display = eglGetCurrentDisplay();
    if (display != EGL_NO_DISPLAY)
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

} // namespace platform
