/*
 * Drives one view step by step and turns touches into clicks. The constructor connects the
 * viewer's notices to the context, mode manager, pick handler, manipulators and toolbox. Touch,
 * update and frame events share one route, dispatch: it runs the handler list, whose first entry
 * stamps time, viewer and window, and then looks for a click, which re-enters the same route as a
 * new event. Both update and render measure from their own start and sleep out what is left of a
 * period read from the configuration.
 */
#include "application/QxEngineContextImpl.h"

#include "application/QxIEngineContextListener.h"
#include "application/QxScreenOrientation.h"
#include "application/QxViewer.h"
#include "application/QxViewerOverlays.h"
#include "application/loading/QxConfig.h"
#include "camera/QxInputEvent.h"
#include "clock/QxTimeHelpers.h"
#include "foundation/QxPositionToolbox.h"
#include "modes/QxModeHandler.h"
#include "positions/QxPositionToolboxPrivate.h"
#include "renderer/QxRenderer.h"
#include "threads/QxThread.h"

#include <algorithm>
#include <cmath>

namespace QxEngine {

// Hears the viewer only during its own lifetime: the constructor registers it and the destructor
// removes it. It holds plain references to the viewer and to the toolbox's private part, so it
// must be destroyed before either of them.
class QxEngineContextImpl::ToolboxFollower : public QxIViewerListener
{
public:
    ToolboxFollower(QxViewer& viewer, QxPositionToolbox::Private& toolbox) : mViewer(viewer), mToolbox(toolbox)
    {
        mViewer.addListener(QxViewer::eDatasetLoaded, this, true);
        mViewer.addListener(QxViewer::eDatasetUnloaded, this, true);
    }
    ~ToolboxFollower() override
    {
        mViewer.removeListener(QxViewer::eDatasetLoaded, this);
        mViewer.removeListener(QxViewer::eDatasetUnloaded, this);
    }

    void notify(unsigned code, QxSceneHost*) override
    {
        if (code == QxViewer::eDatasetLoaded)
            mToolbox.onDatasetSelected(mViewer.getProjection());
        else if (code == QxViewer::eDatasetUnloaded)
            mToolbox.onDatasetReleased();
    }

private:
    QxViewer& mViewer;
    QxPositionToolbox::Private& mToolbox;
};

QxEngineContextImpl::QxEngineContextImpl() : QxEngineContextImpl(QxViewer::eRendererNone, nullptr) {}

QxEngineContextImpl::QxEngineContextImpl(int rendererCode, void* surface)
{
    mViewer = std::make_unique<QxViewer>(rendererCode, surface);
    mPickHandler.setViewer(mViewer.get());
    mViewer->addListener(QxViewer::eDatasetLoaded, this, true);
    mViewer->addListener(QxViewer::eDatasetUnloading, this, true);
    mViewer->addListener(QxViewer::eConfigurationLoaded, this, true);
    mViewer->addListener(QxViewer::eConfigurationLoaded, &mModeManager, true);
    mViewer->addListener(QxViewer::eDatasetLoaded, &mModeManager, true);
    // The mode manager keeps the configuration only while it exists.
    mViewer->addListener(QxViewer::eConfigurationUnloaded, &mModeManager, false);
    mViewer->addListener(QxViewer::eDatasetLoaded, &mPickHandler, true);
    mViewer->addListener(QxViewer::eDatasetLoaded, &mManipulators, true);
    mViewer->addListener(QxViewer::eDatasetUnloaded, &mPickHandler, true);
    mHandlers.add(this);
    mHandlers.add(&mNormalizer);
    mHandlers.add(&mPickHandler);
    mHandlers.add(&mManipulators);
    mToolbox = std::make_unique<QxPositionToolbox>();
    mToolboxFollower = std::make_unique<ToolboxFollower>(*mViewer, *mToolbox->getPrivate());
}

QxEngineContextImpl::~QxEngineContextImpl()
{
    // QxEngineImpl answers this notice by closing its loaders and dropping its viewer pointer, so
    // it has to go out while the viewer still exists.
    tell(eContextDestroying);
    for (unsigned code : {unsigned(QxViewer::eDatasetLoaded), unsigned(QxViewer::eDatasetUnloading),
                          unsigned(QxViewer::eConfigurationLoaded)})
        mViewer->removeListener(code, this);
    mViewer->removeListener(QxViewer::eDatasetLoaded, &mPickHandler);
    mViewer->removeListener(QxViewer::eDatasetUnloaded, &mPickHandler);
    mViewer->removeListener(QxViewer::eDatasetLoaded, &mManipulators);
    mPickHandler.setViewer(nullptr);
    // The toolbox goes after the viewer, which it must not hear from any more.
    mToolboxFollower.reset();
    mViewer.reset();
    mToolbox.reset();
    tell(eContextDestroyed);
}

void QxEngineContextImpl::addListener(unsigned code, QxIEngineContextListener* listener)
{
    if (code > eContextDestroyed || !listener)
        return;
    std::vector<QxIEngineContextListener*>& list = mListeners[code];
    // A listener added twice for a code is kept once, so a single removal is enough.
    if (std::find(list.begin(), list.end(), listener) == list.end())
        list.push_back(listener);
}

void QxEngineContextImpl::removeListener(unsigned code, QxIEngineContextListener* listener)
{
    if (code > eContextDestroyed)
        return;
    std::vector<QxIEngineContextListener*>& list = mListeners[code];
    auto found = std::find(list.begin(), list.end(), listener);
    if (found != list.end())
        list.erase(found);
}

void QxEngineContextImpl::tell(unsigned code)
{
    // The loop runs over a copy because a listener may remove itself while being told, as
    // QxEngineImpl::notify does; erasing from the vector being walked would invalidate the loop's
    // iterators.
    const std::vector<QxIEngineContextListener*> listeners = mListeners[code];
    for (QxIEngineContextListener* listener : listeners)
        listener->notify(code, this);
}

QxScreenTransform QxEngineContextImpl::getViewTransforms() const
{
    return mViewer->getScreen();
}

void QxEngineContextImpl::setOrientation(bool landscape, bool side)
{
    mViewer->getScreenOrientation()->deviceOrientation(landscape, side);
}

void QxEngineContextImpl::nextOrientation()
{
    mViewer->getScreenOrientation()->nextOrientation();
}

void QxEngineContextImpl::resize(unsigned width, unsigned height)
{
    mViewer->updateProjection(width, height);
}

bool QxEngineContextImpl::handleEvent(QxInputEvent* event)
{
    if (!event)
        return true;
    event->mTime = Qx::getElapsedSeconds();
    event->mViewer = mViewer.get();
    event->mEngineContext = this;
    event->mWindowState = mViewer->getScreen();
    event->clearConsumed();
    return true;
}

void QxEngineContextImpl::notify(unsigned code, QxSceneHost* viewer)
{
    if (code != QxViewer::eConfigurationLoaded || !viewer || !viewer->getConfig())
        return;
    const QxXmlNode* root = viewer->getConfig()->getRootNode();
    if (!root)
        return;
    float limit = -1.0f;
    root->getFloat("/qxconfig/flags/flag[@name='updateFrameRateLimit']/@value", limit, -1.0f);
    // A limit of 50 gives a period of 20 ms. Testing for above 0 also keeps the division away from
    // zero.
    if (limit > 0.0f)
        mUpdatePeriod = 1000.0 / double(limit);
    limit = -1.0f;
    root->getFloat("/qxconfig/flags/flag[@name='renderFrameRateLimit']/@value", limit, -1.0f);
    if (limit > 0.0f)
        mRenderPeriod = 1000.0 / double(limit);
}

void QxEngineContextImpl::dispatch(const ::QxRefPtr<QxInputEvent>& event)
{
    // The handlers run first so that a release already carries its stamped time when
    // synthesiseClick compares it with the press.
    mHandlers.handleEvent(event.get());
    synthesiseClick(event);
}

void QxEngineContextImpl::processEvent(const ::QxRefPtr<QxInputEvent>& event)
{
    if (event)
        dispatch(event);
}

void QxEngineContextImpl::synthesiseClick(const ::QxRefPtr<QxInputEvent>& event)
{
    // This test also ends the recursion with dispatch: a synthesised click is not a release, so it
    // passes through the handlers once and stops here.
    if (event->mType != QxInputEvent::eTouchPointRelease || !event->mPreviousTouchEvent)
        return;
    const QxInputEvent& press = *event->mPreviousTouchEvent;
    if (press.mType != QxInputEvent::eTouchPointPress || press.getTouchPoints().size() != 1 ||
        event->getTouchPoints().size() != 1 || event->mTime - press.mTime >= mscClickTime)
        return;
    ::QxRefPtr<QxInputEvent> click(new QxInputEvent(*event));
    const QxVector<2, float>& point = event->getTouchPoints()[0];
    bool doubleClick = false;
    if (mClickPending && mLastClick && !mLastClick->getTouchPoints().empty()) {
        const QxVector<2, float>& last = mLastClick->getTouchPoints()[0];
        // With the default distance of 0.1, a click at (0.50, 0.50) and a tap 0.2 s later at
        // (0.55, 0.45) differ by 0.05 on each axis and make a double click; a tap at (0.65, 0.50)
        // would be a new click.
        doubleClick = event->mTime - mLastClick->mTime < mscClickTime &&
                      std::fabs(point[0] - last[0]) < mClickDistance &&
                      std::fabs(point[1] - last[1]) < mClickDistance;
    }
    if (doubleClick) {
        click->mType = QxInputEvent::eSynthDoubleClick;
        mClickPending = false;
    } else {
        click->mType = QxInputEvent::eSynthClick;
        mClickPending = true;
        // The object kept here is the one dispatched below, so the time compared at the next tap
        // is the one stamped when this click went through the handlers.
        mLastClick = click;
    }
    dispatch(click);
}

void QxEngineContextImpl::pace(double start, double periodMs)
{
    if (periodMs <= 0.0)
        return;
    const double elapsedMs = (Qx::getElapsedSeconds() - start) * 1000.0;
    // With a 20 ms period and 12.7 ms already spent, 7.3 ms are left and the cast passes on 7. A
    // step that overran its period does not sleep, which also keeps a negative difference out of
    // the unsigned cast.
    if (periodMs > elapsedMs)
        QxThread::sleep(unsigned(periodMs - elapsedMs));
}

::QxRefPtr<QxInputEvent> QxEngineContextImpl::tickEvent(::QxRefPtr<QxInputEvent>& last, int type)
{
    // A count of 1 means that only `last` still holds the event, so it can be overwritten in
    // place. A handler that kept a reference raises the count; its event then stays unchanged and
    // a new one is made.
    if (last && last->getRefCount() == 1)
        *last = QxInputEvent(static_cast<QxInputEvent::Type>(type));
    else
        last = new QxInputEvent(static_cast<QxInputEvent::Type>(type));
    return last;
}

bool QxEngineContextImpl::update()
{
    const double start = Qx::getElapsedSeconds();
    dispatch(tickEvent(mUpdateEvent, QxInputEvent::eUpdate));
    const bool result = mViewer->update();
    pace(start, mUpdatePeriod);
    return result;
}

bool QxEngineContextImpl::render()
{
    const double start = Qx::getElapsedSeconds();
    // Pending tasks run before the redraw test, so a redraw they request is drawn in this same
    // step.
    if (mViewer->hasPendingWork())
        mViewer->runPendingTasks();
    if (mViewer->isRedrawRequested()) {
        QxRenderer* renderer = mViewer->getRenderer();
        renderer->checkError();
        dispatch(tickEvent(mFrameEvent, QxInputEvent::eFrame));
        // The mode's hook comes after the eFrame event, so it sees what the handlers changed, such
        // as a moved camera, and before the draw that uses its settings.
        if (QxModeHandler* mode = mModeManager.getCurrentMode())
            mode->preRender();
        mViewer->draw();
        mViewer->getOverlays()->queueDatasetNotice();
        renderer->checkError();
    }
    mViewer->endFrame();
    pace(start, mRenderPeriod);
    return true;
}

} // namespace QxEngine
