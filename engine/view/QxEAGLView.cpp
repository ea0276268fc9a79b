/*
 * Gives the view its surface and draws the engine's frames, either with OpenGL ES into an
 * offscreen framebuffer or through the Vulkan back end, which has its own target. The constructor
 * fixes the back end for the view's life, and startAnimation makes the matching application. Each
 * frame then runs through renderSceneInternal: get a surface, render, present for OpenGL ES, run
 * the post-draw callbacks. GL drawing and surface work run inside a ContextScope, so the thread
 * gets its own context back. A surface that cannot be made only costs the frame, and the next one
 * tries again.
 */
#include "view/QxEAGLView.h"

#include "application/QxApplicationImpl.h"
#include "application/QxEngineContextImpl.h"
#include "application/QxViewer.h"
#include "application/loading/QxLoadQueue.h"
#include "foundation/QxLogger.h"
#include "loadthreads/QxLoadThreadPool.h"
#include "platform/drawing/GLESContext.h"
#include "platform/drawing/OffscreenFramebuffer.h"
#include "renderer/QxRenderer.h"
#include "renderer/QxRendererFactory.h"

#include <algorithm>
#include <sstream>

struct QxEAGLViewPrivate
{
    // Kept as the caller gave it. An unknown value shows up only when a surface is made, where
    // toDepthFormat refuses it.
    std::uint32_t mDepthFormat = 0;
    // May be shared with the caller. Null for a Vulkan view, after a failed creation, and for a
    // negative level when no context was passed in.
    std::shared_ptr<platform::GLESContext> mContext;
    bool mViewportSet = false;
    platform::OffscreenFramebuffer mFramebuffer;
    std::string mPixelFormat;
    std::string mRendererName;
    bool mRendererNameRead = false;
    int mLevel = QxEAGLView::mscVulkanLevel;
    bool mVulkanLayer = false;
    bool mVulkanOffscreen = false;
    // The last reason a surface could not be made, so that a frame loop retrying it logs it once.
    std::string mSurfaceFailure;
};

namespace {

// Settings for views made later: constructors copy them, so a change does not reach views that
// exist already.
QxEAGLView::RendererChoice gRendererChoice = QxEAGLView::eRendererOpenGLES2;
int gDefaultLevel = QxEAGLView::mscVulkanLevel;
bool gVulkanOffscreen = false;

void logLine(int level, const std::string& text)
{
    QxLogger logger(2);
    QxLogStream message = logger.log(level);
    message << text;
    message.flush();
}

// A format of 0 is valid and means no depth buffer. For an unknown format it returns false and
// leaves depth untouched.
bool toDepthFormat(std::uint32_t format, platform::OffscreenFramebuffer::DepthFormat& depth)
{
    switch (format) {
    case 0:
        depth = platform::OffscreenFramebuffer::eNoDepth;
        return true;
    case QxEAGLView::mscDepthComponent16:
        depth = platform::OffscreenFramebuffer::eDepth16;
        return true;
    case QxEAGLView::mscDepthComponent24:
        depth = platform::OffscreenFramebuffer::eDepth24;
        return true;
    case QxEAGLView::mscDepth24Stencil8:
        depth = platform::OffscreenFramebuffer::eDepth24Stencil8;
        return true;
    default:
        return false;
    }
}

// Pixels of a surface side; sizes beyond any surface are cut down here and refused by the surface.
int toPixels(double size)
{
    // Clamped before the cast, since converting a double outside int's range is undefined.
    // Fractions are cut off: 200.5 gives 200, and 2000000 gives 1048576.
    return int(std::clamp(size, 0.0, double(1 << 20)));
}

// Makes a context current for a piece of work and makes the thread's previous one current again after.
class ContextScope
{
public:
    // The thread's context is saved before any switch. With a null context, or one that is current
    // already, nothing is switched and the destructor leaves the thread alone.
    ContextScope(QxEAGLView& view, platform::GLESContext* context)
        : mSaved(platform::GLESContext::saveCurrent()), mSwitched(context && !context->isCurrent())
    {
        // Goes through the view's setCurrentContext, so that a failure is logged and the renderer
        // name gets read.
        mCurrent = !context || !mSwitched || view.setCurrentContext();
    }
    ~ContextScope()
    {
        if (mSwitched)
            mSaved.restore();
    }
    // A copy would restore the saved context a second time, when something else may be current.
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

    // The context is current (or there is none to make current).
    bool isCurrent() const { return mCurrent; }

private:
    platform::GLESContext::SavedCurrent mSaved;
    bool mSwitched;
    bool mCurrent = false;
};

} // namespace

QxEAGLView::RendererChoice QxEAGLView::getRendererChoice()
{
    return gRendererChoice;
}

void QxEAGLView::setRendererChoice(RendererChoice choice)
{
    gRendererChoice = choice;
}

void QxEAGLView::setVulkanPipelineCacheFile(const std::string& path)
{
    QxVkBackEnd::setPipelineCacheFile(path);
}

bool QxEAGLView::isVulkanAvailable()
{
    return QxRendererFactory::canCreate(QxRenderer::eTypeVulkan);
}

bool QxEAGLView::getVulkanOffscreen()
{
    return gVulkanOffscreen;
}

void QxEAGLView::setVulkanOffscreen(bool offscreen)
{
    gVulkanOffscreen = offscreen;
}

int QxEAGLView::getDefaultOglesLevel()
{
    return gDefaultLevel;
}

void QxEAGLView::setDefaultOglesLevel(int level)
{
    gDefaultLevel = level;
}

QxEAGLView::QxEAGLView(const platform::Rect& frame)
    : QxEAGLView(frame, mscColorFormatRGBA8, mscDepthComponent24, false)
{}

// Asks for 16 bits of depth, where the form with only a frame asks for 24.
QxEAGLView::QxEAGLView(const platform::Rect& frame, const std::string& pixelFormat)
    : QxEAGLView(frame, pixelFormat, mscDepthComponent16, false)
{}

QxEAGLView::QxEAGLView(const platform::Rect& frame, const std::string& pixelFormat, std::uint32_t depthFormat,
                       bool preserveBackbuffer)
    : QxEAGLView(frame, pixelFormat, depthFormat, preserveBackbuffer, nullptr)
{}

QxEAGLView::QxEAGLView(const platform::Rect& frame, const std::string& pixelFormat, std::uint32_t depthFormat,
                       bool preserveBackbuffer, std::shared_ptr<platform::GLESContext> context)
    : QxEAGLView(frame, pixelFormat, depthFormat, preserveBackbuffer, std::move(context), gDefaultLevel)
{}

// The other constructors end here. A context that cannot be made is logged but does not fail the
// construction; startAnimation then declines to start.
QxEAGLView::QxEAGLView(const platform::Rect& frame, const std::string& pixelFormat, std::uint32_t depthFormat,
                       bool preserveBackbuffer, std::shared_ptr<platform::GLESContext> context, int level)
    : QxEAGLBaseView(frame, pixelFormat, depthFormat, preserveBackbuffer),
      mPrivate(std::make_unique<QxEAGLViewPrivate>())
{
    QxEAGLViewPrivate& p = *mPrivate;
    p.mPixelFormat = pixelFormat;
    p.mDepthFormat = depthFormat;
    p.mVulkanLayer = gRendererChoice == eRendererVulkan;
    p.mVulkanOffscreen = gVulkanOffscreen;
    // Without Vulkan the level is cut to 2 at most, so 3 becomes 2 and passes the range test in
    // renderSceneInternal. A negative level stays negative, and such a view draws nothing.
    p.mLevel = p.mVulkanLayer ? level : std::min(level, 2);
    // Every OpenGL ES level draws with the one OpenGL ES back end there is.
    const bool openGLES = !p.mVulkanLayer && p.mLevel >= 0;
    if (context) {
        p.mContext = std::move(context);
    } else if (openGLES) {
        platform::Error error;
        p.mContext = platform::GLESContext::create(&error);
        if (!p.mContext)
            logLine(1, "QxEAGLView: no OpenGL ES context can be made: " + error.mReason);
    }
    // A context passed to a Vulkan view is let go, so getContext returns null and a ContextScope
    // made for the view switches nothing.
    if (p.mVulkanLayer)
        p.mContext = nullptr;
    // Has to come last: it runs layoutSubviews, which can reach this class's destroySurface, and
    // that needs mPrivate filled in.
    setAutoresizesEAGLSurface(true);
}

// The application and the framebuffer are freed while the view's context is current, since their
// GL objects can only be deleted there. If it cannot be made current, the application is still
// deleted at the end, without it. After a normal teardown that last call finds nothing to do.
QxEAGLView::~QxEAGLView()
{
    QxEAGLViewPrivate& p = *mPrivate;
    if (p.mContext) {
        const platform::GLESContext::SavedCurrent saved = platform::GLESContext::saveCurrent();
        const bool wasCurrent = p.mContext->isCurrent();
        if (wasCurrent || setCurrentContext()) {
            deleteApplication();
            destroySurface();
        }
        // If the thread was using this very context, it is released and not restored, as the view
        // may hold the last reference to it.
        if (wasCurrent)
            p.mContext->doneCurrent();
        else
            saved.restore();
    }
    // Without a context nothing of the application's can be on a GPU.
    deleteApplication();
}

int QxEAGLView::getLevel() const
{
    return mPrivate->mLevel;
}

bool QxEAGLView::hasVulkanLayer() const
{
    return mPrivate->mVulkanLayer;
}

platform::GLESContext* QxEAGLView::getContext() const
{
    return mPrivate->mContext.get();
}

const std::string& QxEAGLView::getRendererName() const
{
    return mPrivate->mRendererName;
}

// Stays false for a Vulkan view, which never makes this framebuffer.
bool QxEAGLView::hasSurface() const
{
    return mPrivate->mFramebuffer.exists();
}

// Starts once: with an application in place a second call returns at once. Both branches make the
// application first and then call the base method, which needs the engine context for its listener
// and window size.
void QxEAGLView::startAnimation()
{
    if (application())
        return;
    QxEAGLViewPrivate& p = *mPrivate;
    if (p.mVulkanLayer) {
        // The view stands for the layer the Vulkan back end draws on: it gives the size and the scale. The
        // renderer is made inside the application, with the target the view asks for: multisampled as the
        // view's setting is now, which the renderer keeps for its life.
        QxVkBackEnd::setViewTarget(p.mVulkanOffscreen, multisample());
        setApplication(QxApplication::QxIApplication::createApplicationVulkan(static_cast<platform::View*>(this)));
        // The target is set only around the creation, so this view's choice is not left behind for
        // the next one.
        QxVkBackEnd::clearViewTarget();
        if (getEngineContext())
            QxEAGLBaseView::startAnimation();
        return;
    }
    if (!p.mContext) {
        logLine(1, "QxEAGLView startAnimation: no OpenGL ES context, the engine does not start");
        return;
    }
    // The renderer sets GL state when it is made and the start sends the viewport: all in this context.
    ContextScope scope(*this, p.mContext.get());
    if (!scope.isCurrent())
        return;
    setApplication(QxApplication::QxIApplication::createApplicationOGLES2());
    QxEngine::QxEngineContextImpl* context = getEngineContext();
    if (!context)
        return;
    QxEngine::QxViewer* viewer = context->getViewer();
    // An application that came up with another renderer gets an OpenGL ES one here, before the
    // link starts and while the view's context is current.
    if (viewer->getRenderer()->getType() != QxRenderer::eTypeOpenGLES2)
        viewer->setRenderer(QxRendererFactory::create(QxRenderer::eTypeOpenGLES2, nullptr));
    QxEAGLBaseView::startAnimation();
}

// Draws one frame at once, outside the ticks of the link. It does not call updateScene, so the
// scene is drawn as it stands.
void QxEAGLView::renderScene()
{
    if (QxEngine::QxEngineContextImpl* context = getEngineContext()) {
        const QxFrameLoadHold hold(context->getViewer()->getLoadQueue());
        context->getViewer()->requestRedraw(false);
        renderSceneInternal();
    }
}

// The common way to a frame for ticks, setters and renderScene. Without a surface it returns
// early, so renderSceneEnd is skipped too.
void QxEAGLView::renderSceneInternal()
{
    if (!renderSceneBegin())
        return;
    const int level = mPrivate->mLevel;
    if (mPrivate->mVulkanLayer)
        renderSceneInternalVK();
    else if (level >= 0 && level <= 2)
        renderSceneInternalOGLES();
    renderSceneEnd();
}

// There is no swapBuffers here, because that presents mFramebuffer, which a Vulkan view does not
// have.
void QxEAGLView::renderSceneInternalVK()
{
    if (!application())
        return;
    application()->render();
    renderSceneCallPostDrawCallbacks();
}

// createSurface has given the thread its old context back, so the view's is made current again.
// The framebuffer is bound before rendering so that the frame lands in it, and the callbacks run
// inside the scope, with the context still current.
void QxEAGLView::renderSceneInternalOGLES()
{
    if (!application())
        return;
    QxEAGLViewPrivate& p = *mPrivate;
    ContextScope scope(*this, p.mContext.get());
    if (!scope.isCurrent())
        return;
    p.mFramebuffer.bind();
    application()->render();
    swapBuffers();
    renderSceneCallPostDrawCallbacks();
}

// Leaves the context current on return; use a ContextScope where the thread's previous one must
// come back. Returns false without a context or when the switch fails.
bool QxEAGLView::setCurrentContext()
{
    QxEAGLViewPrivate& p = *mPrivate;
    if (!p.mContext)
        return false;
    if (!p.mContext->makeCurrent()) {
        std::ostringstream text;
        text << "Failed to set current context " << static_cast<const void*>(p.mContext.get())
             << " in -[QxEAGLView setCurrentContext]";
        logLine(2, text.str());
        return false;
    }
    // The name can be asked for only with the context current, so it is read on the first
    // successful switch and kept.
    if (!p.mRendererNameRead) {
        p.mRendererNameRead = true;
        p.mRendererName = p.mContext->getRendererName();
    }
    return true;
}

void QxEAGLView::swapBuffers()
{
    mPrivate->mFramebuffer.present();
}

// Called at the start of each frame, so an existing framebuffer is the quick way out. A Vulkan
// view has none and passes through its branch every time, which keeps the recorded size up to
// date.
bool QxEAGLView::createSurface()
{
    QxEAGLViewPrivate& p = *mPrivate;
    if (p.mFramebuffer.exists())
        return true;
    if (p.mVulkanLayer) {
        // The renderer's target follows the view by itself; the size is kept for the conversions to pixels.
        const double scale = getContentScaleFactor();
        setGLFrameSize({getBounds().size.width * scale, getBounds().size.height * scale});
        updateViewerWindowSize();
        return true;
    }
    auto fail = [&p](const std::string& reason) {
        if (reason != p.mSurfaceFailure)
            logLine(2, "failed to make complete framebuffer object: " + reason);
        p.mSurfaceFailure = reason;
        return false;
    };
    if (!p.mContext)
        return fail("no OpenGL ES context");
    platform::OffscreenFramebuffer::DepthFormat depth = platform::OffscreenFramebuffer::eNoDepth;
    if (!toDepthFormat(p.mDepthFormat, depth)) {
        std::ostringstream text;
        text << "unknown depth format 0x" << std::hex << p.mDepthFormat;
        return fail(text.str());
    }
    ContextScope scope(*this, p.mContext.get());
    if (!scope.isCurrent())
        return fail("the context cannot be made current");
    const double scale = getContentScaleFactor();
    const platform::Size wanted{getBounds().size.width * scale, getBounds().size.height * scale};
    platform::Error error;
    // A surface that cannot be made leaves nothing behind, so the next frame starts again from nothing.
    if (!p.mFramebuffer.create(toPixels(wanted.width), toPixels(wanted.height), multisample(), depth, &error))
        return fail(error.mReason);
    // Forgotten on success, so that the same failure is logged again if it comes back later.
    p.mSurfaceFailure.clear();
    // Kept with its fraction, because layoutSubviews compares it exactly with bounds times scale.
    // At scale 2, 100.25 points want 200.5 pixels; storing the 200 actually made would look like a
    // new size at each layout and destroy the surface.
    setGLFrameSize(wanted);
    p.mViewportSet = true;
    updateViewerWindowSize();
    return true;
}

// The recorded frame size is not reset, so conversions to surface pixels go on with the old size
// until the next surface is made.
void QxEAGLView::destroySurface()
{
    QxEAGLViewPrivate& p = *mPrivate;
    if (!p.mFramebuffer.exists())
        return;
    ContextScope scope(*this, p.mContext.get());
    // Without the context its objects cannot be deleted; they go with the context.
    if (scope.isCurrent())
        p.mFramebuffer.destroy();
    p.mViewportSet = false;
}

// Uses no ContextScope, so an OpenGL ES view's context stays current afterwards. An empty image
// stands for failure, and copyRenderedContent tests for it.
platform::Image QxEAGLView::glToUIImage()
{
    if (mPrivate->mVulkanLayer)
        return readVulkanFrame();
    if (!setCurrentContext())
        return platform::Image();
    return mPrivate->mFramebuffer.capture();
}

// Wraps the base method because the resize it sends can set GL state, which has to land in this
// view's context.
void QxEAGLView::updateViewerWindowSize()
{
    ContextScope scope(*this, mPrivate->mContext.get());
    QxEAGLBaseView::updateViewerWindowSize();
}

// Accepts the frame only if the buffer holds exactly four bytes per pixel: 2 x 3 pixels need 24.
// The product is computed in size_t, so large sizes do not overflow an int. In any other case the
// image is empty.
platform::Image QxEAGLView::readVulkanFrame()
{
    QxEngine::QxEngineContextImpl* context = getEngineContext();
    if (!context)
        return platform::Image();
    std::vector<unsigned char> rgba;
    int width = 0, height = 0;
    // The renderer reads its own target: nothing of Vulkan's is seen here.
    if (!context->getViewer()->getRenderer()->readLastFrame(rgba, width, height) || width <= 0 || height <= 0 ||
        rgba.size() != size_t(width) * size_t(height) * 4)
        return platform::Image();
    platform::Image image;
    image.mWidth = width;
    image.mHeight = height;
    image.mPixels.assign(rgba.begin(), rgba.end());
    return image;
}

// Uses nothing of this view, so the answer is not limited to what its own application loads.
bool QxEAGLView::isLoadingInBackground()
{
    return QxEngine::QxLoadThreadPool::isAnyLoadingInBackground();
}
