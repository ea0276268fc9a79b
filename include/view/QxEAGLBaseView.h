#pragma once

#include "application/QxIEngineContext.h"
#include "platform/drawing/Image.h"
#include "platform/views/View.h"

#include <cstdint>
#include <memory>
#include <string>

class QxInputEvent;
class QxSDKListener;
struct QxEAGLBaseViewPrivate;

namespace platform {
class DisplayLink;
} // namespace platform

namespace QxApplication {
class QxApplicationImpl;
class QxIApplication;
} // namespace QxApplication

namespace QxEngine {
class QxEngineContextImpl;
} // namespace QxEngine

// The view that hosts the engine on screen. Once started it drives frames from a display link on the main
// run loop: each tick runs the application's update step and then the subclass's frame path. Rendering is
// on demand by default: a tick does work only after a frame was requested (requestRendering, which the
// engine's notification 16 reaches through a listener), and the link pauses after a frame whose update asked
// for no further one, so an idle map costs no frames. The host may suspend the update or the rendering,
// and the view keeps the engine's window size (in points) in step with its bounds.
//
// Everything that depends on the drawing API is the subclass's (QxEAGLView): making the application with
// its renderer in startAnimation, making, destroying and presenting the drawing surface, the frame path and
// reading pixels back. The subclass owns the application and deletes it before this base goes
// (deleteApplication).
//
// Threads: main thread, except requestRendering, which any thread may call. Load threads may raise
// notification 16 until the application is deleted, which joins them.
class QxEAGLBaseView : public platform::View
{
public:
    // Portrait.
    static constexpr std::int64_t mscDefaultInterfaceOrientation = 1;

    // The pixel and depth formats are the subclass's; preserveBackbuffer: the surface keeps its contents
    // after it is presented.
    QxEAGLBaseView(const platform::Rect& frame, const std::string& pixelFormat, std::uint32_t depthFormat,
                   bool preserveBackbuffer);
    ~QxEAGLBaseView() override;

    // Needs the application (made by the subclass first) and its engine context; otherwise nothing. In
    // render-on-demand mode listens to the viewer's notification 16 (told at once when already due); makes
    // the display link (paused in render-on-demand mode) on the main run loop; sends the window size.
    virtual void startAnimation();
    // One display-link tick.
    void dispatchEvent();
    // Asks for a frame. Any thread.
    void requestRendering();
    // Tells the viewer the scene must be drawn; with `more`, also asks the engine for a further frame.
    virtual void requestRedraw(bool more);
    // The application's update step.
    virtual void updateScene();
    // Makes sure a drawing surface exists; whether the frame can be drawn.
    bool renderSceneBegin();
    // The engine's post-draw callbacks, each given the view's engine-context handle.
    void renderSceneCallPostDrawCallbacks();
    void renderSceneEnd() {}
    // Draws one frame at once, without an update.
    virtual void renderScene() = 0;
    // One frame of the frame loop: surface check, frame path, end.
    virtual void renderSceneInternal() = 0;

    bool getRenderSuspended() const { return mRenderSuspended; }
    // Suspending stops the engine's frame requests; resuming resets the current manipulator, listens again
    // and asks for a frame. Pending requests survive a suspension.
    void setRenderSuspended(bool suspended);
    bool getUpdateSuspended() const { return mUpdateSuspended; }
    // While set, frames are drawn without updating the scene.
    void setUpdateSuspended(bool suspended) { mUpdateSuspended = suspended; }
    bool renderOnDemand() const { return mRenderOnDemand; }
    // Only before startAnimation; later calls are refused with a warning.
    void setRenderOnDemand(bool onDemand);
    // The display link's frame interval; 1 while there is no link.
    long frameInterval() const;
    // Ignored while there is no link.
    void setFrameInterval(long interval);
    bool multisample() const;
    // A change drops the surface (the next frame makes a 4x multisampled one or a plain one) and, in
    // render-on-demand mode, draws at once.
    void setMultisample(bool multisample);
    bool preserveBackbuffer() const;
    // A change drops the surface and draws at once, in both modes.
    void setPreserveBackbuffer(bool preserve);
    // With true the surface follows the layout, checked at once.
    void setAutoresizesEAGLSurface(bool autoresizes);
    // Stored; not passed to the engine.
    void setInterfaceOrientation(std::int64_t orientation);
    std::int64_t getInterfaceOrientation() const { return mInterfaceOrientation; }

    // Null before startAnimation.
    QxApplication::QxIApplication* getApplication() const;
    // Null before startAnimation. Hosts that drive frames themselves, and tests, tick it by hand.
    platform::DisplayLink* getDisplayLink() const;
    // The application's engine context; null without an application.
    QxEngine::QxEngineContextImpl* getEngineContext() const;
    // The handle the post-draw callbacks receive; it leads back to this view.
    QxEngine::QxIEngineContext* getEngineContextHandle() const;

    // Size of the drawing surface in pixels; written by the subclass when it makes a surface.
    void setGLFrameSize(const platform::Size& size);
    platform::Size glFrameSize() const;
    // Sends the bounds size (points, truncated) to the engine when it differs from what was sent last.
    virtual void updateViewerWindowSize();
    // With autoresizing on, a new pixel size (bounds x content scale) drops the surface, which the next
    // frame makes again at the new size, and sends the window size. Requests no frame.
    void layoutSubviews() override;
    // View points to surface pixels.
    platform::Point convertPointFromViewToSurface(const platform::Point& point) const;
    platform::Rect convertRectFromViewToSurface(const platform::Rect& rect) const;
    // The current frame, drawn again without multisampling and with a kept back buffer when needed; both
    // settings are as they were afterwards. An empty image when nothing could be drawn.
    platform::Image captureToImage();
    // The last frame drawn, read back from the surface (OpenGL ES) or the renderer's target (Vulkan), at the
    // view's content scale; false when there is none. Nothing is drawn anew.
    bool copyRenderedContent(platform::Image& image) const override;

    void notifyDidReceiveMemoryWarning() { didReceiveMemoryWarning(); }
    // Memory warnings have no effect unless a subclass overrides this.
    virtual void didReceiveMemoryWarning() {}

    // Each phase becomes one engine event with every touch of the list (press, move, release; a cancelled
    // touch is a release) handed to the engine context, then a redraw request in render-on-demand mode.
    // Moves of a single finger that has not left the point where it went down are dropped. Nothing
    // reaches the engine before startAnimation.
    void touchesBegan(const platform::TouchList& touches) override;
    void touchesMoved(const platform::TouchList& touches) override;
    void touchesEnded(const platform::TouchList& touches) override;
    void touchesCancelled(const platform::TouchList& touches) override;
    // One-point events at view coordinates; they leave the single-finger rule alone.
    void touchesBeganWithX(float x, float y);
    void touchesDragWithX(float x, float y);
    void touchesEndedWithX(float x, float y);
    // Adds each touch's location, in list order, as a touch point of the event.
    void fillEventMouseCoordinates(QxInputEvent* event, const platform::TouchList& touches);

protected:
    // Makes the drawing surface when there is none; whether one exists.
    virtual bool createSurface() = 0;
    virtual void destroySurface() = 0;
    // Applies preserveBackbuffer to the surface.
    virtual void updateSurfaceRetained() = 0;
    // The pixels of the surface, top row first.
    virtual platform::Image glToUIImage() = 0;

    // For the subclass: the application it made with one of QxIApplication's factory functions (so an
    // QxApplicationImpl), which it owns.
    void setApplication(QxApplication::QxIApplication* application);
    // Stops listening to the viewer, then deletes the application.
    void deleteApplication();
    QxApplication::QxApplicationImpl* application() const { return mApp; }

private:
    void sendTouchEvent(int type, const platform::TouchList& touches);

    bool mRenderSuspended = false;
    bool mUpdateSuspended = false;
    std::int64_t mInterfaceOrientation = mscDefaultInterfaceOrientation;
    QxApplication::QxApplicationImpl* mApp = nullptr;
    std::unique_ptr<QxEAGLBaseViewPrivate> mBasePrivate;
    std::unique_ptr<QxSDKListener> mListener;
    bool mRenderOnDemand = true;
};

// The engine context as a view hands it to post-draw callbacks: it leads back to the view and forwards to
// the application's engine context (null answers and no effect while the view has no application).
class QxEAGLViewContextHandle : public QxEngine::QxIEngineContext
{
public:
    explicit QxEAGLViewContextHandle(QxEAGLBaseView* view) : mView(view) {}

    QxEAGLBaseView* getView() const { return mView; }

    void addListener(unsigned code, QxEngine::QxIEngineContextListener* listener) override;
    void removeListener(unsigned code, QxEngine::QxIEngineContextListener* listener) override;
    QxEngine::QxSceneHost* getViewer() override;
    QxEngine::QxIManipulatorManager* getManipulatorManager() override;
    void setOrientation(bool landscape, bool side) override;
    void nextOrientation() override;
    QxEngine::QxPositionToolbox* getPositionToolbox() override;

private:
    QxEngine::QxIEngineContext* target() const;

    QxEAGLBaseView* mView;
};
