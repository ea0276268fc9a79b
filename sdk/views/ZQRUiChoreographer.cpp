/*
 * Swaps the views on the map view when the state machine reports a new state. handleState clears
 * the screen, then adds views one by one through addView, which gives each component a layout step
 * to call back. Some steps anchor to another component's view, so that view has to be added first.
 * Parameters and visibility flags are only stored when they arrive; they take effect at the next
 * state change that reads them.
 */
#include "sdk/views/ZQRUiChoreographer.h"

#include "framework/ZQRMapView.h"
#include "platform/layout/LayoutConstraint.h"
#include "platform/views/View.h"
#include "sdk/compass/ZQRCompassParams.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRStateClass.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/framework/ZQRViewInterface.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/location/ZQRLocationParams.h"
#include "sdk/parameters/ZQRAppParams.h"
#include "sdk/parameters/ZQRLocatePlaceParams.h"
#include "sdk/parameters/ZQRNavigationParams.h"

using platform::LayoutConstraint;
using platform::View;

namespace {

// The component's view, ready to be placed by constraints; null without a component or a view.
View* constrainedView(const std::shared_ptr<ZQRViewInterface>& component)
{
    if (!component)
        return nullptr;
    // The pointer doesn't own the view: use it within the layout step and don't store it.
    View* view = component->getView().get();
    // Otherwise the autoresizing mask would be turned into constraints of its own, which can
    // conflict with those the layout step activates.
    if (view)
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

} // namespace

ZQRUiChoreographer::ZQRUiChoreographer(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    load();
}

ZQRUiChoreographer::~ZQRUiChoreographer()
{
    // The component pointers are still set at this point, so each view can be taken out before the
    // members are destroyed.
    removeAllViews();
}

void ZQRUiChoreographer::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRUiChoreographer>()
        .handles(&ZQRUiChoreographer::handleState)
        .handles(&ZQRUiChoreographer::handleParametersLoaded);
}

std::shared_ptr<ZQRViewInterface> ZQRUiChoreographer::findViewComponent(const char* id) const
{
    // A child that exists but has no view interface casts to null, so the rest of the class sees
    // it as absent.
    return std::dynamic_pointer_cast<ZQRViewInterface>(getComponent(id));
}

// The children are looked up once, during construction, so getComponent must already be able to
// find them. One that appears later is not picked up unless load() runs again, and that also
// resets both visibility flags to true.
void ZQRUiChoreographer::load()
{
    mSplashView = findViewComponent("splashView");
    mSceneView = findViewComponent("sceneView");
    mSelectorView = findViewComponent("selectorView");
    mPlaceInfoView = findViewComponent("placeInfoView");
    mLocatePlaceButtonView = findViewComponent("locatePlaceButtonView");
    mLocatePlaceView = findViewComponent("locatePlaceView");
    mCompassView = findViewComponent("compassView");
    mRouteSetupView = findViewComponent("routeSetupView");
    mRouteView = findViewComponent("routeView");
    mTopSafeMarginView = findViewComponent("topSafeMarginView");
    mNavigationView = findViewComponent("navigationView");
    mErrorView = findViewComponent("errorView");
    mLocationTrackerView = findViewComponent("locationTrackerView");
    mSelectorViewVisible = true;
    mRouteViewVisible = true;
}

bool ZQRUiChoreographer::getSelectorViewVisible()
{
    // The flag alone is not enough: after setSelectorViewVisible(true) this still returns false
    // when there is no selector component.
    return mSelectorView && mSelectorViewVisible;
}

bool ZQRUiChoreographer::getNavigationHeaderViewVisible()
{
    // The navigation header is the route view, so this needs both that component and its flag.
    return mRouteView && mRouteViewVisible;
}

void ZQRUiChoreographer::handleParametersLoaded(const ZQRParametersLoadedSignal& signal)
{
    // Nothing is laid out again here. If the parameters arrive while the map state is on screen,
    // its optional controls stay as they are until the next state change.
    mAppParams = signal.getMAppParams();
}

bool ZQRUiChoreographer::isCompassEnabled() const
{
    // Any missing link in the chain, from the parameters to the compass group, counts as switched
    // off. The three checks below work the same way.
    return mAppParams && mAppParams->getMCompassParams() && mAppParams->getMCompassParams()->getMEnabled();
}

bool ZQRUiChoreographer::isLocatePlaceButtonAvailable() const
{
    return mAppParams && mAppParams->getMLocatePlaceParams() &&
           mAppParams->getMLocatePlaceParams()->getMButtonAvailable();
}

bool ZQRUiChoreographer::isLocationButtonAvailable() const
{
    return mAppParams && mAppParams->getMLocationParams() &&
           mAppParams->getMLocationParams()->getMButtonAvailable();
}

bool ZQRUiChoreographer::isNavigationViewAvailable() const
{
    return mAppParams && mAppParams->getMNavigationParams() &&
           mAppParams->getMNavigationParams()->getMNavigationViewAvailable();
}

void ZQRUiChoreographer::removeAllViews()
{
    ZQRMapView* mapView = getMapView();
    // The list holds pointers to the members, which avoids copying each shared pointer. A new view
    // component has to be added here too, or its view would stay on screen through later states.
    // Components that are not on screen are called as well, so removeView has to accept that.
    for (const std::shared_ptr<ZQRViewInterface>* component :
         {&mSplashView, &mSceneView, &mSelectorView, &mPlaceInfoView, &mLocatePlaceButtonView, &mLocatePlaceView,
          &mCompassView, &mRouteSetupView, &mRouteView, &mTopSafeMarginView, &mNavigationView, &mErrorView,
          &mLocationTrackerView}) {
        if (*component)
            (*component)->removeView(mapView);
    }
}

void ZQRUiChoreographer::addView(const std::shared_ptr<ZQRViewInterface>& component, LayoutStep step)
{
    if (!component)
        return;
    // The aliasing constructor builds a pointer that shares mLifetime's count but points at this
    // object. That temporary is gone after this line, so mLifetime stays the only lasting strong
    // reference and lock() fails once it has been destroyed with the choreographer.
    const std::weak_ptr<ZQRUiChoreographer> self(std::shared_ptr<ZQRUiChoreographer>(mLifetime, this));
    component->addView(getMapView(), [self, step] {
        // The locked pointer keeps only mLifetime's small object alive, not the choreographer
        // itself. The check therefore holds only because callbacks and destruction share the main
        // thread.
        if (const std::shared_ptr<ZQRUiChoreographer> choreographer = self.lock())
            ((*choreographer).*step)();
    });
}

void ZQRUiChoreographer::handleState(const ZQRStateSignal& signal)
{
    ZQRMapView* mapView = getMapView();
    // A signal that arrives without a superview is dropped, not kept for later; the screen catches
    // up only at the next signal.
    if (!mapView || !mapView->getSuperview())
        return;
    switch (signal.getNewState()) {
    case ZQRStateClass::eUpdateBundle:
        removeAllViews();
        addView(mSplashView, &ZQRUiChoreographer::layoutSplashView);
        break;
    case ZQRStateClass::eMap:
        removeAllViews();
        // The scene goes in first because later views stack on top of it.
        addView(mSceneView, &ZQRUiChoreographer::layoutSceneView);
        // The selector has to come before the compass and the tracker: placeInCorner sets them
        // above it only if it already has a superview.
        if (getSelectorViewVisible())
            addView(mSelectorView, &ZQRUiChoreographer::layoutSelectorView);
        if (isLocatePlaceButtonAvailable())
            addView(mLocatePlaceButtonView, &ZQRUiChoreographer::layoutLocatePlaceButtonView);
        if (isCompassEnabled())
            addView(mCompassView, &ZQRUiChoreographer::layoutCompassView);
        if (isLocationButtonAvailable())
            addView(mLocationTrackerView, &ZQRUiChoreographer::layoutLocationTrackerView);
        break;
    case ZQRStateClass::ePlaceInfo:
        removeAllViews();
        addView(mSceneView, &ZQRUiChoreographer::layoutSceneView);
        if (isLocatePlaceButtonAvailable())
            addView(mLocatePlaceButtonView, &ZQRUiChoreographer::layoutLocatePlaceButtonView);
        // Added last, so the panel lies above the scene and the button wherever they overlap.
        addView(mPlaceInfoView, &ZQRUiChoreographer::layoutPlaceInfoView);
        break;
    case ZQRStateClass::eLocatePlace:
        removeAllViews();
        addView(mLocatePlaceView, &ZQRUiChoreographer::layoutLocatePlaceView);
        break;
    case ZQRStateClass::eRouteSetup:
        removeAllViews();
        addView(mRouteSetupView, &ZQRUiChoreographer::layoutRouteSetupView);
        break;
    case ZQRStateClass::eRoute:
        removeAllViews();
        layoutRoute();
        break;
    case ZQRStateClass::eError:
        removeAllViews();
        addView(mErrorView, &ZQRUiChoreographer::layoutErrorView);
        break;
    default:
        // Loading (1 to 4), unknown and any other value: what is on screen stays.
        break;
    }
}

void ZQRUiChoreographer::layoutRoute()
{
    // The order here serves both stacking and anchoring: scene, selector, margin band, route view,
    // navigation view, then the corner controls.
    addView(mSceneView, &ZQRUiChoreographer::layoutSceneView);
    if (getSelectorViewVisible())
        addView(mSelectorView, &ZQRUiChoreographer::layoutSelectorView);
    const bool header = getNavigationHeaderViewVisible();
    const bool navigation = isNavigationViewAvailable();
    // Both the route view and the navigation view can hang from the band, so either one is reason
    // enough to add it, and it goes in before them. With the header off and navigation on, the
    // navigation view starts directly at the band's bottom edge.
    if (header || navigation)
        addView(mTopSafeMarginView, &ZQRUiChoreographer::layoutTopSafeMarginView);
    if (header) {
        addView(mRouteView, &ZQRUiChoreographer::layoutRouteView);
    } else if (mRouteView) {
        // This takes the view itself out of its superview and does not go through the component's
        // removeView.
        if (const std::shared_ptr<View> routeView = mRouteView->getView())
            routeView->removeFromSuperview();
    }
    if (navigation) {
        addView(mNavigationView, &ZQRUiChoreographer::layoutNavigationView);
        // The header stays above the navigation view.
        if (mRouteView) {
            // The navigation view was added later and would otherwise cover the route view. The
            // compass and the tracker are added after this step, so they still end up above both.
            if (const std::shared_ptr<View> routeView = mRouteView->getView(); routeView && getMapView())
                getMapView()->bringSubviewToFront(routeView.get());
        }
    }
    if (isCompassEnabled())
        addView(mCompassView, &ZQRUiChoreographer::layoutCompassView);
    if (isLocationButtonAvailable())
        addView(mLocationTrackerView, &ZQRUiChoreographer::layoutLocationTrackerView);
}

void ZQRUiChoreographer::pinToMapViewEdges(const std::shared_ptr<ZQRViewInterface>& component)
{
    View* mapView = getMapView();
    View* view = constrainedView(component);
    if (!mapView || !view)
        return;
    // The edges are those of the map view, not of its safe area, so these screens also fill the
    // strips outside the safe area.
    LayoutConstraint::activate({
        view->topAnchor().constraintEqualTo(mapView->topAnchor()),
        view->bottomAnchor().constraintEqualTo(mapView->bottomAnchor()),
        view->leadingAnchor().constraintEqualTo(mapView->leadingAnchor()),
        view->trailingAnchor().constraintEqualTo(mapView->trailingAnchor()),
    });
}

void ZQRUiChoreographer::placeInCorner(const std::shared_ptr<ZQRViewInterface>& component)
{
    View* mapView = getMapView();
    View* view = constrainedView(component);
    if (!mapView || !view)
        return;
    platform::LayoutGuide& safeArea = mapView->getSafeAreaLayoutGuide();
    View* selector = mSelectorView ? mSelectorView->getView().get() : nullptr;
    std::shared_ptr<LayoutConstraint> bottom;
    // Having a selector is not enough; its view must be in a hierarchy at this moment, because a
    // constraint can't join views that have no common ancestor. With the selector's top at 700 the
    // control's bottom lies at 690; without a selector and with the safe area ending at 810, it
    // lies at 800.
    if (getSelectorViewVisible() && selector && selector->getSuperview())
        bottom = view->bottomAnchor().constraintEqualTo(selector->topAnchor(), -mscControlMargin);
    else
        bottom = view->bottomAnchor().constraintEqualTo(safeArea.bottomAnchor(), -mscControlMargin);
    // Only the bottom and trailing edges are fixed, so the control's size has to come from the
    // view itself.
    LayoutConstraint::activate({
        bottom,
        view->trailingAnchor().constraintEqualTo(safeArea.trailingAnchor(), -mscControlMargin),
    });
}

void ZQRUiChoreographer::layoutSceneView()
{
    pinToMapViewEdges(mSceneView);
}

void ZQRUiChoreographer::layoutSplashView()
{
    pinToMapViewEdges(mSplashView);
}

// The empty step is still needed because addView takes a step for every component.
void ZQRUiChoreographer::layoutSelectorView()
{
    // The selector places itself.
}

void ZQRUiChoreographer::layoutCompassView()
{
    placeInCorner(mCompassView);
}

void ZQRUiChoreographer::layoutLocationTrackerView()
{
    placeInCorner(mLocationTrackerView);
}

void ZQRUiChoreographer::layoutPlaceInfoView()
{
    View* mapView = getMapView();
    View* view = constrainedView(mPlaceInfoView);
    if (!mapView || !view)
        return;
    platform::LayoutGuide& safeArea = mapView->getSafeAreaLayoutGuide();
    // The sides follow the safe area, but the bottom goes to the map view's edge, so the panel
    // also covers the strip below the safe area. In a map view 800 high it is 480 high and starts
    // at 320.
    LayoutConstraint::activate({
        view->leadingAnchor().constraintEqualTo(safeArea.leadingAnchor()),
        view->trailingAnchor().constraintEqualTo(safeArea.trailingAnchor()),
        view->heightAnchor().constraintEqualTo(mapView->heightAnchor(), mscPlaceInfoHeightRatio, 0.0),
        view->bottomAnchor().constraintEqualTo(mapView->bottomAnchor()),
    });
}

void ZQRUiChoreographer::layoutLocatePlaceButtonView()
{
    View* mapView = getMapView();
    View* view = constrainedView(mLocatePlaceButtonView);
    if (!mapView || !view)
        return;
    platform::LayoutGuide& safeArea = mapView->getSafeAreaLayoutGuide();
    // The width follows from the two side margins: a safe area 390 wide gives a button 370 wide.
    LayoutConstraint::activate({
        view->topAnchor().constraintEqualTo(safeArea.topAnchor(), mscLocatePlaceButtonMargin),
        view->trailingAnchor().constraintEqualTo(safeArea.trailingAnchor(), -mscLocatePlaceButtonMargin),
        view->leadingAnchor().constraintEqualTo(safeArea.leadingAnchor(), mscLocatePlaceButtonMargin),
        view->heightAnchor().constraintEqualToConstant(mscLocatePlaceButtonHeight),
    });
}

void ZQRUiChoreographer::layoutLocatePlaceView()
{
    pinToMapViewEdges(mLocatePlaceView);
}

void ZQRUiChoreographer::layoutRouteSetupView()
{
    pinToMapViewEdges(mRouteSetupView);
}

void ZQRUiChoreographer::layoutTopSafeMarginView()
{
    View* mapView = getMapView();
    View* view = constrainedView(mTopSafeMarginView);
    if (!mapView || !view)
        return;
    // The band's height is the safe area's top inset: 47 for an inset of 47. With no inset it
    // shrinks to zero height but can still serve as the anchor for the views below it.
    LayoutConstraint::activate({
        view->topAnchor().constraintEqualTo(mapView->topAnchor()),
        view->leadingAnchor().constraintEqualTo(mapView->leadingAnchor()),
        view->trailingAnchor().constraintEqualTo(mapView->trailingAnchor()),
        view->bottomAnchor().constraintEqualTo(mapView->getSafeAreaLayoutGuide().topAnchor()),
    });
}

void ZQRUiChoreographer::layoutRouteView()
{
    View* mapView = getMapView();
    View* view = constrainedView(mRouteView);
    if (!mapView || !view)
        return;
    // Neither a height nor a bottom is set, so the route view's own content has to decide how tall
    // it is.
    std::vector<std::shared_ptr<LayoutConstraint>> constraints = {
        view->leadingAnchor().constraintEqualTo(mapView->leadingAnchor()),
        view->trailingAnchor().constraintEqualTo(mapView->trailingAnchor()),
    };
    // Without a margin band there is nothing to hang from; the route view keeps its own height then.
    if (View* margin = mTopSafeMarginView ? mTopSafeMarginView->getView().get() : nullptr)
        constraints.push_back(view->topAnchor().constraintEqualTo(margin->bottomAnchor()));
    LayoutConstraint::activate(constraints);
}

void ZQRUiChoreographer::layoutNavigationView()
{
    View* mapView = getMapView();
    View* view = constrainedView(mNavigationView);
    if (!mapView || !view)
        return;
    // The height is a share of the whole map view, not of the space left below the header: 400 in
    // a map view 800 high, wherever the top ends up.
    std::vector<std::shared_ptr<LayoutConstraint>> constraints = {
        view->leadingAnchor().constraintEqualTo(mapView->leadingAnchor()),
        view->trailingAnchor().constraintEqualTo(mapView->trailingAnchor()),
        view->heightAnchor().constraintEqualTo(mapView->heightAnchor(), mscNavigationHeightRatio, 0.0),
    };
    // This test has to match the header test in layoutRoute, because the route view is in the map
    // view only when that one passed. With a band of 47 and a route view 100 high, the navigation
    // view starts at 147; with the header off it starts at 47.
    const std::shared_ptr<ZQRViewInterface>& above =
        getNavigationHeaderViewVisible() ? mRouteView : mTopSafeMarginView;
    // If the chosen component has no view, the top stays unconstrained; there is no second try
    // with the other one.
    if (View* aboveView = above ? above->getView().get() : nullptr)
        constraints.push_back(view->topAnchor().constraintEqualTo(aboveView->bottomAnchor()));
    LayoutConstraint::activate(constraints);
}

void ZQRUiChoreographer::layoutErrorView()
{
    // Pinning sizes only the container; the error view's own constraints then centre the label
    // inside it.
    pinToMapViewEdges(mErrorView);
}
