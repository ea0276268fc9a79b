#pragma once

#include "application/QxIEngineContext.h"
#include "application/QxViewer.h"
#include "camera/QxEventHandlerList.h"
#include "camera/QxIEventHandler.h"
#include "foundation/QxRefPtr.h"
#include "hosts/QxIViewerListener.h"
#include "manipulators/QxManipulatorSet.h"
#include "maths/QxScreenTransform.h"
#include "modes/QxModeManager.h"
#include "picking/QxPickHandler.h"
#include "view/QxTouchNormalizer.h"

#include <memory>
#include <vector>

class QxInputEvent;

namespace QxEngine {

// The per-view frame driver: creates and owns the viewer and the position toolbox (whose private part
// follows the viewer's dataset), and embeds what sits between the host view and the viewer: the input
// handlers (its own stamping, the touch normaliser, the pick handler, the manipulator manager, in that
// order), the mode manager, and the click synthesis. The view calls update and render once per tick, and
// processEvent for every touch.
//
// Clicks: a release of one point that follows a one-point press by less than 0.3 s is a tap. A tap less
// than 0.3 s after the last click and within the click distance of it on both axes (normalised window
// coordinates) is a double click, which clears the pending click so that a third tap is a click again;
// any other tap is a click. Synthesised events are copies of the release, dispatched like any event.
//
// Pacing: the configuration's "updateFrameRateLimit" and "renderFrameRateLimit" flags (frames per second)
// make each step last at least one period, by sleeping for what is left of it; a value of 0 or less, or a
// configuration without the flag, leaves the period as it was (unlimited at start). Times come from the
// engine clock (QxClock), which tests may replace.
//
// Destruction: the eContextDestroying listeners are told (the viewer still exists), the handlers that hear
// the viewer stop listening, the viewer is deleted (listeners still registered with it hear the unloading),
// the toolbox is deleted, then the eContextDestroyed listeners are told. Main thread only.
class QxEngineContextImpl : public QxIEngineContext, public QxIViewerListener, public QxIEventHandler
{
public:
    static constexpr double mscClickTime = 0.3;

    QxEngineContextImpl();
    // `rendererCode` and `surface` are handed on to the viewer.
    QxEngineContextImpl(int rendererCode, void* surface);
    QxEngineContextImpl(const QxEngineContextImpl&) = delete;
    QxEngineContextImpl& operator=(const QxEngineContextImpl&) = delete;
    ~QxEngineContextImpl() override;

    void addListener(unsigned code, QxIEngineContextListener* listener) override;
    void removeListener(unsigned code, QxIEngineContextListener* listener) override;
    QxViewer* getViewer() override { return mViewer.get(); }
    QxIManipulatorManager* getManipulatorManager() override { return &mManipulators; }
    QxManipulatorSet& getManipulatorSet() { return mManipulators; }
    void setOrientation(bool landscape, bool side) override;
    void nextOrientation() override;
    QxModeManager* getModeManager() { return &mModeManager; }
    QxPickHandler& getPickHandler() { return mPickHandler; }
    // The map module's name for the pick handler.
    QxPickHandler& getEventState() { return mPickHandler; }
    QxPositionToolbox* getPositionToolbox() override { return mToolbox.get(); }
    QxEventHandlerList& getHandlerList() { return mHandlers; }
    // A copy of the viewer's window (size, orientation).
    QxScreenTransform getViewTransforms() const;
    // The window size in pixels.
    void resize(unsigned width, unsigned height);

    // One update step: the eUpdate event, the viewer's update, then the pacing sleep. The viewer update's
    // answer.
    bool update();
    // One render step: the main-thread work of the load threads; when a redraw was asked for, the eFrame
    // event, the current mode's frame hook and the viewer's draw, between two error checks of the renderer
    // (so that an error of the frame's own work is reported as the frame's, not the next one's); the
    // viewer's end of frame in any case; then the pacing sleep. Always true.
    bool render();
    // The view's entry for touch events: dispatch through the handlers, then click synthesis. A null event
    // is ignored.
    void processEvent(const ::QxRefPtr<QxInputEvent>& event);

    // The stamping handler, first in the list: time, viewer, context and window; the consumed flag cleared.
    // Always true.
    bool handleEvent(QxInputEvent* event) override;
    // 5: the frame-rate limits of the new configuration.
    void notify(unsigned code, QxSceneHost* viewer) override;

    // Milliseconds; -1 without a limit.
    double getUpdatePeriod() const { return mUpdatePeriod; }
    double getRenderPeriod() const { return mRenderPeriod; }
    // The largest difference of either normalised coordinate between the two clicks of a double click.
    void setClickDistance(float distance) { mClickDistance = distance; }

private:
    void tell(unsigned code);
    void dispatch(const ::QxRefPtr<QxInputEvent>& event);
    void synthesiseClick(const ::QxRefPtr<QxInputEvent>& event);
    // A fresh event of the type (eUpdate or eFrame), reusing the last one when no handler kept it: one is
    // dispatched every tick.
    ::QxRefPtr<QxInputEvent> tickEvent(::QxRefPtr<QxInputEvent>& last, int type);
    // Sleeps for what is left of `periodMs` since `start` (engine seconds).
    static void pace(double start, double periodMs);

    std::vector<QxIEngineContextListener*> mListeners[2];
    QxEventHandlerList mHandlers;
    QxManipulatorSet mManipulators;
    QxModeManager mModeManager;
    QxPickHandler mPickHandler;
    QxTouchNormalizer mNormalizer;
    float mClickDistance = 0.1f;
    ::QxRefPtr<QxInputEvent> mLastClick;
    ::QxRefPtr<QxInputEvent> mUpdateEvent;
    ::QxRefPtr<QxInputEvent> mFrameEvent;
    bool mClickPending = false;
    double mUpdatePeriod = -1.0;
    double mRenderPeriod = -1.0;
    std::unique_ptr<QxViewer> mViewer;
    std::unique_ptr<QxPositionToolbox> mToolbox;
    // Keeps the toolbox on the selected dataset's projection; registered with the viewer after every other
    // listener of the context, so the others hear of a dataset before the toolbox follows it.
    class ToolboxFollower;
    std::unique_ptr<ToolboxFollower> mToolboxFollower;
};

} // namespace QxEngine
