/*
 * Holds the engine's drawing view, puts it into or takes it out of a platform view, and suspends
 * or resumes its rendering. The view arrives with ZQRMapLoadedSignal; until then the other
 * operations have nothing to act on and do nothing. Render requests and the application's becoming
 * active or resigning all meet in setRenderSuspended.
 */
#include "sdk/loading/ZQRSceneView.h"

#include "platform/runtime/Application.h"
#include "platform/runtime/NotificationCenter.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/loading/ZQREAGLView.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRSurfaceRenderRequestSignal.h"

namespace {

// Starts at the superview, so a view is not inside itself, and climbs to the top, so deeper
// nesting counts too.
bool isInside(const platform::View& view, const platform::View* ancestor)
{
    for (const platform::View* parent = view.getSuperview(); parent; parent = parent->getSuperview()) {
        if (parent == ancestor)
            return true;
    }
    return false;
}

} // namespace

ZQRSceneView::ZQRSceneView(ZQRMapView* mapView, const nlohmann::json& element) : ZQRComponent(mapView, element)
{
    load();
}

ZQRSceneView::~ZQRSceneView()
{
    // Same key as in load: the member's address, not the view it holds. The observers capture this
    // component as a plain pointer, so they must be removed before it is gone.
    platform::NotificationCenter::defaultCenter().removeObserver(&mQxEAGLView);
    if (mQxEAGLView)
        mQxEAGLView->removeFromSuperview();
}

void ZQRSceneView::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRSceneView>()
        .handles(&ZQRSceneView::handleMapLoaded)
        .handles(&ZQRSceneView::handleSurfaceRenderRequest);
}

void ZQRSceneView::load()
{
    // The application's notifications are not signals: they come from the shared application, whatever the
    // map view. Registered under a member's address, apart from the component's own subscriptions.
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    const void* application = &platform::Application::sharedApplication();
    center.addObserver(&mQxEAGLView, platform::Application::mscDidBecomeActiveNotification, application,
                       [this](const platform::Notification&) { handleDidBecomeActive(); });
    center.addObserver(&mQxEAGLView, platform::Application::mscWillResignActiveNotification, application,
                       [this](const platform::Notification&) { handleWillResign(); });
}

void ZQRSceneView::handleMapLoaded(const ZQRMapLoadedSignal& signal)
{
    mQxEAGLView = signal.getMQxEAGLView();
    mQxApplication = signal.getMQxApplication();
}

void ZQRSceneView::handleSurfaceRenderRequest(const ZQRSurfaceRenderRequestSignal& signal)
{
    setRenderSuspended(!signal.getEnableRenderer());
}

void ZQRSceneView::handleDidBecomeActive()
{
    setRenderSuspended(false);
}

void ZQRSceneView::handleWillResign()
{
    setRenderSuspended(true);
}

void ZQRSceneView::setRenderSuspended(bool suspended)
{
    if (mQxEAGLView)
        mQxEAGLView->setRenderSuspended(suspended);
}

void ZQRSceneView::addView(platform::View* mapView, const Constraints& constraints)
{
    // A view already inside at any depth is left where it is, and constraints does not run again.
    if (!mapView || !mQxEAGLView || isInside(*mQxEAGLView, mapView))
        return;
    if (!mapView->addSubview(mQxEAGLView))
        return;
    if (constraints)
        constraints();
}

void ZQRSceneView::removeView(platform::View*)
{
    // The argument is ignored: the view leaves whichever parent it has. It stays held here, so
    // addView can put it back.
    if (mQxEAGLView)
        mQxEAGLView->removeFromSuperview();
}

std::shared_ptr<platform::View> ZQRSceneView::getView() const
{
    return mQxEAGLView;
}
