/*
 * Takes one container view through its time on screen: made in the constructor, put under the map
 * view by addView, and taken out by removeView, by a replacement or by the destructor. The hooks
 * around these steps are empty here, so a subclass overrides just those it needs.
 */
#include "sdk/framework/ZQRContainerViewComponent.h"

#include "platform/views/View.h"

ZQRContainerViewComponent::ZQRContainerViewComponent(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    setContainerView(std::make_shared<platform::View>(platform::Rect{}));
}

// willRemoveView is not called on this path: the subclass is already gone, so its override could
// not be reached.
ZQRContainerViewComponent::~ZQRContainerViewComponent()
{
    // The map view may outlive its components (unloadMap): nothing of them stays on screen.
    if (mContainerView)
        mContainerView->removeFromSuperview();
}

bool ZQRContainerViewComponent::isInside(const platform::View& view, const platform::View* ancestor)
{
    // The walk starts at the superview, so a view is not inside itself; a null ancestor gives
    // false.
    for (const platform::View* parent = view.getSuperview(); parent; parent = parent->getSuperview()) {
        if (parent == ancestor)
            return true;
    }
    return false;
}

void ZQRContainerViewComponent::setContainerView(std::shared_ptr<platform::View> view)
{
    // The old container leaves the screen, but the new one does not take its place there: it shows
    // only after another addView.
    if (mContainerView)
        mContainerView->removeFromSuperview();
    mContainerView = std::move(view);
    if (mContainerView)
        mContainerView->setTranslatesAutoresizingMaskIntoConstraints(false);
}

void ZQRContainerViewComponent::addView(platform::View* mapView, const Constraints& constraints)
{
    if (!mapView || !mContainerView || isInside(*mContainerView, mapView))
        return;
    if (!mapView->addSubview(mContainerView))
        return;
    layoutContent(*mapView);
    if (constraints)
        constraints();
    didAddView(*mapView);
}

void ZQRContainerViewComponent::removeView(platform::View*)
{
    // Runs even when the container is in no view, so an override must cope with a call that no
    // addView preceded.
    willRemoveView();
    if (mContainerView)
        mContainerView->removeFromSuperview();
}

void ZQRContainerViewComponent::layoutContent(platform::View&) {}

void ZQRContainerViewComponent::didAddView(platform::View&) {}

void ZQRContainerViewComponent::willRemoveView() {}
