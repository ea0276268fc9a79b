#pragma once

#include "application/QxApplicationImpl.h"
#include "application/QxEngineContextImpl.h"
#include "application/QxIApplication.h"
#include "application/QxViewer.h"
#include "hosts/QxIViewerListener.h"
#include "platform/runtime/DisplayLink.h"
#include "view/QxEAGLBaseView.h"

#include <functional>
#include <vector>

// The engine view's base with a drawing API that only counts: an application without display, a surface
// that always exists, and a record of the steps the frame loop takes. Every frame renders the engine for
// real; `mOnFrame` runs inside each frame, after the engine drew and before the post-draw callbacks.
class RecordingView : public QxEAGLBaseView
{
public:
    static constexpr double mscWidth = 320.0;
    static constexpr double mscHeight = 240.0;

    RecordingView() : QxEAGLBaseView({{0.0, 0.0}, {mscWidth, mscHeight}}, "RGBA8", 0, false)
    {
        setAutoresizesEAGLSurface(true);
    }
    ~RecordingView() override { deleteApplication(); }

    void startAnimation() override
    {
        if (!application())
            setApplication(QxApplication::QxIApplication::createApplicationNOHEAD());
        QxEAGLBaseView::startAnimation();
    }
    void updateScene() override
    {
        ++mUpdates;
        QxEAGLBaseView::updateScene();
    }
    void requestRedraw(bool more) override
    {
        mRedrawRequests.push_back(more);
        QxEAGLBaseView::requestRedraw(more);
    }
    void renderScene() override { renderSceneInternal(); }
    void renderSceneInternal() override
    {
        if (!renderSceneBegin())
            return;
        mFrames.push_back(!mRedrawRequests.empty() && mRedrawRequests.back());
        if (application())
            application()->render();
        if (mOnFrame)
            mOnFrame();
        renderSceneCallPostDrawCallbacks();
        renderSceneEnd();
    }

    QxEngine::QxViewer& viewer() { return *getEngineContext()->getViewer(); }
    bool isPaused() const { return getDisplayLink() && getDisplayLink()->isPaused(); }
    void tick(int count)
    {
        for (int i = 0; i < count; ++i)
            getDisplayLink()->tick();
    }
    // Ticks until the link pauses after the frames that starting asked for.
    void settle()
    {
        for (int i = 0; i < 10 && !isPaused(); ++i)
            tick(1);
        forget();
    }
    void forget()
    {
        mUpdates = 0;
        mFrames.clear();
        mRedrawRequests.clear();
        mSurfacesDestroyed = 0;
    }

    int mUpdates = 0;
    // Per frame drawn: whether its redraw request asked for a further frame.
    std::vector<bool> mFrames;
    std::vector<bool> mRedrawRequests;
    int mSurfacesDestroyed = 0;
    std::function<void()> mOnFrame;

protected:
    bool createSurface() override
    {
        if (!mSurface) {
            mSurface = true;
            setGLFrameSize({getBounds().size.width * getContentScaleFactor(),
                            getBounds().size.height * getContentScaleFactor()});
            updateViewerWindowSize();
        }
        return true;
    }
    void destroySurface() override
    {
        if (mSurface)
            ++mSurfacesDestroyed;
        mSurface = false;
    }
    void updateSurfaceRetained() override {}
    platform::Image glToUIImage() override { return platform::Image(); }

private:
    bool mSurface = false;
};

// Runs an action at the start of each viewer update while it is set.
class UpdateHook : public QxEngine::QxIViewerListener
{
public:
    void notify(unsigned, QxEngine::QxSceneHost*) override
    {
        if (mAction)
            mAction();
    }
    std::function<void()> mAction;
};
