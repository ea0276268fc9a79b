/*
 * Runs the frame loop and input of a view that hosts the engine. A display link on the main run
 * loop calls dispatchEvent, which updates the scene and leaves the drawing to the subclass's
 * renderSceneInternal. Drawing continuously, each tick draws unless rendering is suspended; on
 * demand, the link stays paused until requestRendering wakes it. Touches become input events for
 * the engine context, and a change of a surface setting destroys the surface, which the next draw
 * makes anew through createSurface. The engine is reached through mApp, so most of these paths do
 * nothing before setApplication and after deleteApplication.
 */
#include "view/QxEAGLBaseView.h"

#include "application/QxApplicationImpl.h"
#include "application/QxEngineContextImpl.h"
#include "application/QxViewer.h"
#include "application/loading/QxLoadQueue.h"
#include "camera/QxInputEvent.h"
#include "foundation/QxLogger.h"
#include "hosts/QxIViewerListener.h"
#include "manipulators/QxManipulator.h"
#include "platform/runtime/DisplayLink.h"
#include "platform/runtime/RunLoop.h"

#include <algorithm>
#include <cmath>
#include <mutex>

// Hears the viewer's notification 16 (a frame is wanted), on whatever thread raised it, and asks the view
// for a frame. The view unregisters it before the application goes and deletes it after.
class QxSDKListener : public QxEngine::QxIViewerListener
{
public:
    explicit QxSDKListener(QxEAGLBaseView* view) : mView(view) {}

    // Does no drawing here, because the raising thread need not be the one that draws:
    // requestRendering only sets a flag and wakes the link under the view's lock.
    void notify(unsigned code, QxEngine::QxSceneHost*) override
    {
        if (code == QxEngine::QxViewer::eRedrawRequested && mView)
            mView->requestRendering();
    }

private:
    // Not owned. The view owns the listener and resets it in its destructor.
    QxEAGLBaseView* mView;
};

struct QxEAGLBaseViewPrivate
{
    // When set, layoutSubviews drops a surface whose pixel size no longer fits the view; when
    // clear, layout leaves the surface alone.
    bool mAutoresizesSurface = false;
    // Pixels.
    platform::Size mGLFrameSize;
    bool mMultisample = false;
    bool mPreserveBackbuffer = false;
    long mFrameInterval = 1;
    // Null until startAnimation, which builds a new link completely before it puts it here.
    std::unique_ptr<platform::DisplayLink> mDisplayLink;
    // A forwarding handle that looks up the application's context on each call, so it can be
    // handed out before an application exists.
    std::unique_ptr<QxEngine::QxIEngineContext> mEngineContext;
    // Guards mRenderRequested and the pausing of the link against requestRendering on other threads, and
    // mDisplayLink while it is replaced.
    std::recursive_mutex mLock;
    // Set by requestRendering and taken by dispatchEvent. A request made before the link exists
    // stays set, and startAnimation acts on it.
    bool mRenderRequested = false;
    // Points; (-1, -1) until a size is sent.
    platform::Size mLastWindowSize{-1.0, -1.0};
    platform::Point mTouchStart;
    // Set by a one-finger press and cleared by the first one-finger move to a point other than
    // mTouchStart.
    bool mSingleTouchPending = false;
};

namespace {

void logWarning(const char* text)
{
    QxLogger logger(2);
    QxLogStream message = logger.log(2);
    message << text;
    message.flush();
}

// Surface pixels of a view coordinate along one axis; 0 on an empty axis instead of a division by zero.
double toSurface(double value, double boundsSize, double surfaceSize)
{
    // A touch at 160 on an axis of 320 points with a 640 pixel surface gives 160 / 320 * 640 =
    // 320.
    return boundsSize != 0.0 ? value / boundsSize * surfaceSize : 0.0;
}

} // namespace

// The two unnamed parameters are not kept here; QxEAGLView keeps its own copies. No link and no
// surface are made yet: the first waits for startAnimation, the second for a draw.
QxEAGLBaseView::QxEAGLBaseView(const platform::Rect& frame, const std::string&, std::uint32_t,
                               bool preserveBackbuffer)
    : platform::View(frame), mBasePrivate(std::make_unique<QxEAGLBaseViewPrivate>())
{
    mBasePrivate->mPreserveBackbuffer = preserveBackbuffer;
    mBasePrivate->mEngineContext = std::make_unique<QxEAGLViewContextHandle>(this);
    setMultipleTouchEnabled(true);
    setAutoresizingMask(eFlexibleWidth | eFlexibleHeight);
}

// The order counts: the application goes first, while the listener its viewer may hold is still
// alive, then the link, which calls into this view, and the listener last.
QxEAGLBaseView::~QxEAGLBaseView()
{
    // The subclass has deleted the application, with its drawing API in place; this only guards a subclass
    // that did not.
    deleteApplication();
    {
        // requestRendering uses the link under this lock, so another thread finds either a whole
        // link or none.
        std::lock_guard<std::recursive_mutex> lock(mBasePrivate->mLock);
        mBasePrivate->mDisplayLink.reset();
    }
    mListener.reset();
}

// The view takes ownership: deleteApplication deletes what is set here. An application already
// held is not released, so set one only when there is none, as QxEAGLView::startAnimation makes
// sure.
void QxEAGLBaseView::setApplication(QxApplication::QxIApplication* application)
{
    // Every application comes from QxIApplication's factory functions, which make QxApplicationImpl.
    mApp = static_cast<QxApplication::QxApplicationImpl*>(application);
}

// May be called again: the subclass's destructor and the base destructor both call it, and later
// calls find mApp null and return.
void QxEAGLBaseView::deleteApplication()
{
    if (!mApp)
        return;
    if (mListener)
        mApp->getEngineContext()->getViewer()->removeListener(QxEngine::QxViewer::eRedrawRequested,
                                                              mListener.get());
    delete mApp;
    mApp = nullptr;
}

QxApplication::QxIApplication* QxEAGLBaseView::getApplication() const
{
    return mApp;
}

// Null while no application is held. Callers must test it, and many use it as their check that the
// engine is there.
QxEngine::QxEngineContextImpl* QxEAGLBaseView::getEngineContext() const
{
    return mApp ? mApp->getEngineContext() : nullptr;
}

platform::DisplayLink* QxEAGLBaseView::getDisplayLink() const
{
    return mBasePrivate->mDisplayLink.get();
}

QxEngine::QxIEngineContext* QxEAGLBaseView::getEngineContextHandle() const
{
    return mBasePrivate->mEngineContext.get();
}

// Needs the application to be set first. The listener is registered before the link is built, so
// requests may arrive in between; they set the flag, which is looked at once the link is in place.
// The window size is sent last.
void QxEAGLBaseView::startAnimation()
{
    QxEngine::QxEngineContextImpl* context = getEngineContext();
    if (!context)
        return;
    QxEAGLBaseViewPrivate& p = *mBasePrivate;
    if (mRenderOnDemand) {
        if (!mListener)
            mListener = std::make_unique<QxSDKListener>(this);
        context->getViewer()->addListener(QxEngine::QxViewer::eRedrawRequested, mListener.get(), true);
    }
    // The link holds a raw pointer to the view, so it must not outlive it.
    auto link = std::make_unique<platform::DisplayLink>([this] { dispatchEvent(); });
    link->setFrameInterval(int(p.mFrameInterval));
    // Paused before it joins the run loop, so that no ticks are spent while nobody has asked for a
    // frame.
    if (mRenderOnDemand)
        link->setPaused(true);
    link->addToRunLoop(platform::RunLoop::main());
    {
        std::lock_guard<std::recursive_mutex> lock(p.mLock);
        p.mDisplayLink = std::move(link);
        // A request that came in before the link existed would otherwise wait for the next one.
        if (p.mRenderRequested)
            p.mDisplayLink->setPaused(false);
    }
    updateViewerWindowSize();
}

// One tick of the link. On demand it takes the pending request, updates, and looks for a request
// again. One raised meanwhile means that more is to come: the frame is drawn and the link keeps
// running. With none, the frame is drawn and the link is paused, unless drawing itself brought a
// new request.
void QxEAGLBaseView::dispatchEvent()
{
    QxEAGLBaseViewPrivate& p = *mBasePrivate;
    QxEngine::QxEngineContextImpl* frameContext = getEngineContext();
    // Lives until the method returns, so it spans both the update and the drawing. Without an
    // application it gets a null queue.
    const QxFrameLoadHold hold(frameContext ? frameContext->getViewer()->getLoadQueue() : nullptr);
    if (!mRenderOnDemand) {
        if (mRenderSuspended)
            return;
        // A suspended update does not stop the drawing: the frame shows the scene as it last
        // stood.
        if (!mUpdateSuspended)
            updateScene();
        requestRedraw(true);
        renderSceneInternal();
        return;
    }

    {
        std::lock_guard<std::recursive_mutex> lock(p.mLock);
        // Without a request the tick does nothing; while suspended the request waits.
        if (!p.mRenderRequested || mRenderSuspended)
            return;
        // Cleared before the update, so that whatever is requested from here on counts as new.
        p.mRenderRequested = false;
    }
    // The lock is not held during the update or the drawing, so other threads can ask for a frame
    // without waiting for this one.
    if (!mUpdateSuspended)
        updateScene();
    bool requestedDuringUpdate = false;
    {
        std::lock_guard<std::recursive_mutex> lock(p.mLock);
        // Read and cleared under one lock, so that no request can fall between the two and be
        // lost.
        requestedDuringUpdate = p.mRenderRequested;
        p.mRenderRequested = false;
    }
    if (requestedDuringUpdate) {
        requestRedraw(true);
        renderSceneInternal();
        return;
    }
    requestRedraw(false);
    renderSceneInternal();
    // A request made while the frame was drawn, on this thread or another, has unpaused the link already;
    // pausing now would leave it without its frame. It is looked at under the same lock that requests take.
    std::lock_guard<std::recursive_mutex> lock(p.mLock);
    if (!p.mRenderRequested && p.mDisplayLink)
        p.mDisplayLink->setPaused(true);
}

// May be called from any thread. Waking the link and setting the flag happen under one lock, so
// dispatchEvent cannot pause the link between them. Without a link only the flag is set. When
// drawing continuously, dispatchEvent does not look at the flag.
void QxEAGLBaseView::requestRendering()
{
    QxEAGLBaseViewPrivate& p = *mBasePrivate;
    std::lock_guard<std::recursive_mutex> lock(p.mLock);
    if (mRenderOnDemand && p.mDisplayLink)
        p.mDisplayLink->setPaused(false);
    p.mRenderRequested = true;
}

void QxEAGLBaseView::requestRedraw(bool more)
{
    if (QxEngine::QxEngineContextImpl* context = getEngineContext())
        context->getViewer()->requestRedraw(more);
}

void QxEAGLBaseView::updateScene()
{
    if (mApp)
        mApp->update();
}

// Makes the surface for the first draw and again after a destroySurface. False tells
// renderSceneInternal to skip the frame.
bool QxEAGLBaseView::renderSceneBegin()
{
    return createSurface();
}

// The callbacks receive the view's forwarding handle, not the engine context itself.
void QxEAGLBaseView::renderSceneCallPostDrawCallbacks()
{
    if (mApp)
        mApp->runPostDrawCallbacks(getEngineContextHandle());
}

// Suspending also unregisters the listener, so redraw notifications raised meanwhile do not reach
// the view. That is why resuming asks for a redraw itself instead of waiting for one.
void QxEAGLBaseView::setRenderSuspended(bool suspended)
{
    mRenderSuspended = suspended;
    QxEngine::QxEngineContextImpl* context = getEngineContext();
    if (!context)
        return;
    QxEngine::QxViewer* viewer = context->getViewer();
    if (suspended) {
        if (mListener)
            viewer->removeListener(QxEngine::QxViewer::eRedrawRequested, mListener.get());
        return;
    }
    // The camera may have been left mid-gesture when the frames stopped.
    if (QxManipulator* manipulator = context->getManipulatorSet().getCurrentManipulator())
        manipulator->deactivate();
    if (mListener) {
        // Registered before the redraw is asked for, since a notification raised earlier would go
        // unheard.
        viewer->addListener(QxEngine::QxViewer::eRedrawRequested, mListener.get(), true);
        requestRedraw(true);
    }
}

// startAnimation sets up the listener and the paused link according to this mode, so it cannot
// change once an application exists.
void QxEAGLBaseView::setRenderOnDemand(bool onDemand)
{
    if (mApp) {
        logWarning("WARNING: QxEAGLView setRenderOnDemand called after startAnimation has been called, ignoring");
        return;
    }
    mRenderOnDemand = onDemand;
}

long QxEAGLBaseView::frameInterval() const
{
    const platform::DisplayLink* link = getDisplayLink();
    return link ? link->getFrameInterval() : 1;
}

void QxEAGLBaseView::setFrameInterval(long interval)
{
    // Clamped while still a long, so that the narrowing to int cannot change the value: 5000
    // becomes 1000 and -3 becomes 0.
    if (platform::DisplayLink* link = getDisplayLink())
        link->setFrameInterval(int(std::clamp<long>(interval, 0, 1000)));
}

bool QxEAGLBaseView::multisample() const
{
    return mBasePrivate->mMultisample;
}

void QxEAGLBaseView::setMultisample(bool multisample)
{
    QxEAGLBaseViewPrivate& p = *mBasePrivate;
    if (multisample == p.mMultisample)
        return;
    // The surface goes while the old setting still describes it.
    destroySurface();
    p.mMultisample = multisample;
    // On demand no tick may be due, so the frame with the new surface is drawn at once; otherwise
    // the next tick makes the surface and draws.
    if (mRenderOnDemand) {
        requestRedraw(false);
        renderSceneInternal();
    }
}

bool QxEAGLBaseView::preserveBackbuffer() const
{
    return mBasePrivate->mPreserveBackbuffer;
}

// Unlike setMultisample, a change here draws in both modes. captureToImage relies on that to have
// a frame to read.
void QxEAGLBaseView::setPreserveBackbuffer(bool preserve)
{
    QxEAGLBaseViewPrivate& p = *mBasePrivate;
    if (preserve == p.mPreserveBackbuffer)
        return;
    destroySurface();
    p.mPreserveBackbuffer = preserve;
    updateSurfaceRetained();
    requestRedraw(false);
    renderSceneInternal();
}

void QxEAGLBaseView::setAutoresizesEAGLSurface(bool autoresizes)
{
    mBasePrivate->mAutoresizesSurface = autoresizes;
    // Applies the rule at once, as the view may have changed size while it was off.
    if (autoresizes)
        layoutSubviews();
}

void QxEAGLBaseView::setInterfaceOrientation(std::int64_t orientation)
{
    mInterfaceOrientation = orientation;
    if (mApp)
        updateViewerWindowSize();
}

// Only records the size; nothing is resized. The subclass calls it when it makes its surface, and
// the conversions to surface pixels read it.
void QxEAGLBaseView::setGLFrameSize(const platform::Size& size)
{
    mBasePrivate->mGLFrameSize = size;
}

platform::Size QxEAGLBaseView::glFrameSize() const
{
    return mBasePrivate->mGLFrameSize;
}

void QxEAGLBaseView::updateViewerWindowSize()
{
    QxEngine::QxEngineContextImpl* context = getEngineContext();
    // Returns before the size is remembered. Otherwise a size seen without an application would
    // count as sent, and startAnimation would skip it.
    if (!context)
        return;
    QxEAGLBaseViewPrivate& p = *mBasePrivate;
    const platform::Size size = getBounds().size;
    if (size == p.mLastWindowSize)
        return;
    p.mLastWindowSize = size;
    // Points, cut to whole numbers: 375.5 x 812 is sent as 375 x 812. Negative sizes become 0
    // first, because converting a negative double to unsigned is undefined.
    context->resize(unsigned(std::max(0.0, std::trunc(size.width))),
                    unsigned(std::max(0.0, std::trunc(size.height))));
}

// Drops a surface of the wrong size and sends the new window size; the next draw makes the new
// surface. At scale 2, 320 x 480 points want 640 x 960 pixels, and a surface recorded with that
// size stays.
void QxEAGLBaseView::layoutSubviews()
{
    platform::View::layoutSubviews();
    QxEAGLBaseViewPrivate& p = *mBasePrivate;
    if (!p.mAutoresizesSurface)
        return;
    const double scale = getContentScaleFactor();
    const platform::Size wanted{getBounds().size.width * scale, getBounds().size.height * scale};
    if (wanted == p.mGLFrameSize)
        return;
    destroySurface();
    updateViewerWindowSize();
}

// The bounds need not start at 0, so their origin is taken off first. With bounds from 10, 100
// wide, and a 200 pixel surface, x = 60 gives (60 - 10) / 100 * 200 = 100.
platform::Point QxEAGLBaseView::convertPointFromViewToSurface(const platform::Point& point) const
{
    const platform::Rect& bounds = getBounds();
    const platform::Size surface = glFrameSize();
    return {toSurface(point.x - bounds.origin.x, bounds.size.width, surface.width),
            toSurface(point.y - bounds.origin.y, bounds.size.height, surface.height)};
}

// Only the corner depends on the bounds origin; the width and height are lengths and are just
// scaled.
platform::Rect QxEAGLBaseView::convertRectFromViewToSurface(const platform::Rect& rect) const
{
    const platform::Rect& bounds = getBounds();
    const platform::Size surface = glFrameSize();
    return {convertPointFromViewToSurface(rect.origin),
            {toSurface(rect.size.width, bounds.size.width, surface.width),
             toSurface(rect.size.height, bounds.size.height, surface.height)}};
}

// Reads a frame with multisampling off and the back buffer kept, then puts both settings back.
// Each setter that changes something destroys the surface and may draw, so one capture can cost
// several frames. If both settings fit already, the frame that is there is read.
platform::Image QxEAGLBaseView::captureToImage()
{
    const bool multisampled = multisample();
    const bool preserved = preserveBackbuffer();
    setMultisample(false);
    setPreserveBackbuffer(true);
    // Drawing continuously, the multisample setter drops the surface and leaves the frame to the next tick,
    // and a back buffer already kept draws nothing: the picture needs its frame now.
    if (multisampled && preserved && !mRenderOnDemand) {
        requestRedraw(false);
        renderSceneInternal();
    }
    // Must come before the settings are put back, since that can destroy the surface being read.
    platform::Image picture = glToUIImage();
    setMultisample(multisampled);
    setPreserveBackbuffer(preserved);
    return picture;
}

// Writes to the image only on success; when the read gives nothing, the caller's image stays as it
// was.
bool QxEAGLBaseView::copyRenderedContent(platform::Image& image) const
{
    // Reading back makes the view's context current; the view itself does not change.
    platform::Image frame = const_cast<QxEAGLBaseView*>(this)->glToUIImage();
    if (frame.isEmpty())
        return false;
    frame.mScale = getContentScaleFactor();
    image = std::move(frame);
    return true;
}

// Both families of touch methods end here. The type is cast unchecked, so it must be a
// QxInputEvent::Type value. Coordinates go on in points, the unit of the window size sent to the
// engine, not in surface pixels.
void QxEAGLBaseView::sendTouchEvent(int type, const platform::TouchList& touches)
{
    QxEngine::QxEngineContextImpl* context = getEngineContext();
    if (!context)
        return;
    QxRefPtr<QxInputEvent> event(new QxInputEvent(QxInputEvent::Type(type)));
    fillEventMouseCoordinates(event.get(), touches);
    context->processEvent(event);
    // On demand nothing draws by itself, so the touch has to ask for the frames that show its
    // effect.
    if (mRenderOnDemand)
        requestRedraw(true);
}

void QxEAGLBaseView::fillEventMouseCoordinates(QxInputEvent* event, const platform::TouchList& touches)
{
    if (!event)
        return;
    for (const platform::Point& touch : touches)
        event->addTouchPoint(float(touch.x), float(touch.y));
}

void QxEAGLBaseView::touchesBegan(const platform::TouchList& touches)
{
    QxEAGLBaseViewPrivate& p = *mBasePrivate;
    if (touches.size() == 1) {
        p.mSingleTouchPending = true;
        p.mTouchStart = touches.front();
    }
    sendTouchEvent(QxInputEvent::eTouchPointPress, touches);
}

// After a press at (10, 20), a move to (10, 20) is swallowed and one to (11, 20) is sent and
// clears the flag. From then on even a move back to (10, 20) is sent. The comparison is exact.
void QxEAGLBaseView::touchesMoved(const platform::TouchList& touches)
{
    QxEAGLBaseViewPrivate& p = *mBasePrivate;
    if (p.mSingleTouchPending && touches.size() == 1) {
        // A finger that has not left its start point has not moved: the gesture has not begun.
        if (touches.front() == p.mTouchStart)
            return;
        p.mSingleTouchPending = false;
    }
    sendTouchEvent(QxInputEvent::eTouchPointMove, touches);
}

void QxEAGLBaseView::touchesEnded(const platform::TouchList& touches)
{
    sendTouchEvent(QxInputEvent::eTouchPointRelease, touches);
}

void QxEAGLBaseView::touchesCancelled(const platform::TouchList& touches)
{
    // The manipulators know no cancel: a cancelled touch ends like a lifted one, so no gesture hangs.
    sendTouchEvent(QxInputEvent::eTouchPointRelease, touches);
}

// The single-point forms bypass mSingleTouchPending, so a drag that has not left its start point
// is sent as well.
void QxEAGLBaseView::touchesBeganWithX(float x, float y)
{
    sendTouchEvent(QxInputEvent::eTouchPointPress, {platform::Point{x, y}});
}

void QxEAGLBaseView::touchesDragWithX(float x, float y)
{
    sendTouchEvent(QxInputEvent::eTouchPointMove, {platform::Point{x, y}});
}

void QxEAGLBaseView::touchesEndedWithX(float x, float y)
{
    sendTouchEvent(QxInputEvent::eTouchPointRelease, {platform::Point{x, y}});
}

// Looked up afresh on each call and never stored, so the handle follows the view through starting
// and deleting its application.
QxEngine::QxIEngineContext* QxEAGLViewContextHandle::target() const
{
    return mView ? mView->getEngineContext() : nullptr;
}

// With no application the call is dropped, not kept for later, so listeners are to be added once
// the engine has started.
void QxEAGLViewContextHandle::addListener(unsigned code, QxEngine::QxIEngineContextListener* listener)
{
    if (QxEngine::QxIEngineContext* context = target())
        context->addListener(code, listener);
}

void QxEAGLViewContextHandle::removeListener(unsigned code, QxEngine::QxIEngineContextListener* listener)
{
    if (QxEngine::QxIEngineContext* context = target())
        context->removeListener(code, listener);
}

QxEngine::QxSceneHost* QxEAGLViewContextHandle::getViewer()
{
    QxEngine::QxIEngineContext* context = target();
    return context ? context->getViewer() : nullptr;
}

QxEngine::QxIManipulatorManager* QxEAGLViewContextHandle::getManipulatorManager()
{
    QxEngine::QxIEngineContext* context = target();
    return context ? context->getManipulatorManager() : nullptr;
}

void QxEAGLViewContextHandle::setOrientation(bool landscape, bool side)
{
    if (QxEngine::QxIEngineContext* context = target())
        context->setOrientation(landscape, side);
}

void QxEAGLViewContextHandle::nextOrientation()
{
    if (QxEngine::QxIEngineContext* context = target())
        context->nextOrientation();
}

QxEngine::QxPositionToolbox* QxEAGLViewContextHandle::getPositionToolbox()
{
    QxEngine::QxIEngineContext* context = target();
    return context ? context->getPositionToolbox() : nullptr;
}
