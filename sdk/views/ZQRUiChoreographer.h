#pragma once
#include "framework/ZQRViewControlInterface.h"
#include "sdk/framework/ZQRComponent.h"

#include <memory>

class ZQRAppParams;
class ZQRComponentRegistry;
class ZQRParametersLoadedSignal;
class ZQRStateSignal;
class ZQRViewInterface;

namespace platform {
class View;
}

// Decides which screens and controls stand over the map in each state of the user interface, and pins them
// to the map view with layout constraints ("uiChoreographer"). It owns no view: its children in the state
// machine's description are the view components, found by id at load ("splashView", "sceneView",
// "selectorView", "placeInfoView", "locatePlaceButtonView", "locatePlaceView", "compassView",
// "routeSetupView", "routeView", "topSafeMarginView", "navigationView", "errorView", "locationTrackerView");
// a child that is missing, or is no view component, stays absent and is skipped everywhere.
//
// On a state signal, while the map view has a superview: the loading states 1 to 4 and states 11 and above
// change nothing (so the splash of state 0 stays while the map loads); every other state first takes every
// view out (removeAllViews), then adds its views in order, each laid out by its step once it is in place.
// Views stack in the order added. Optional controls follow the parameters of the last
// ZQRParametersLoadedSignal; before any, they count as off. Constraints are activated and never
// deactivated here: a view taken out of the map view loses those that tie it to the map view.
//
// The layout callbacks handed to the components hold the choreographer weakly: one called after the
// choreographer is gone does nothing. Destruction takes every view out. Main thread only.
class ZQRUiChoreographer : public ZQRComponent, public ZQRViewControlInterface
{
public:
    static constexpr std::string_view mscClassName = "ZQRUiChoreographer";
    // Points between the compass or the location tracker and what they sit on (the selector or the safe
    // area's bottom), and between them and the safe area's trailing edge.
    static constexpr double mscControlMargin = 10.0;
    // The locate-place button's margin from the safe area and its height.
    static constexpr double mscLocatePlaceButtonMargin = 10.0;
    static constexpr double mscLocatePlaceButtonHeight = 44.0;
    // Shares of the map view's height.
    static constexpr double mscPlaceInfoHeightRatio = 0.6;
    static constexpr double mscNavigationHeightRatio = 0.5;

    // Calls load().
    ZQRUiChoreographer(ZQRMapView* mapView, const nlohmann::json& element);
    ~ZQRUiChoreographer() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // Finds the view components among the children and sets both visibility flags.
    void load();

    void handleState(const ZQRStateSignal& signal);
    void handleParametersLoaded(const ZQRParametersLoadedSignal& signal);

    // Stored only; read at the next map or route state.
    void setSelectorViewVisible(bool visible) override { mSelectorViewVisible = visible; }
    bool getSelectorViewVisible() override;
    // Stored only; read at the next route state.
    void setNavigationHeaderViewVisible(bool visible) override { mRouteViewVisible = visible; }
    bool getNavigationHeaderViewVisible() override;

    // removeView on every view component: splash, scene, selector, place information, locate-place button,
    // locate place, compass, route set-up, route, top safe margin, navigation, error, location tracker.
    void removeAllViews();

private:
    using LayoutStep = void (ZQRUiChoreographer::*)();

    std::shared_ptr<ZQRViewInterface> findViewComponent(const char* id) const;
    // addView on the component (when present) with a callback that runs `step` on this choreographer, if it
    // still exists then.
    void addView(const std::shared_ptr<ZQRViewInterface>& component, LayoutStep step);
    void layoutRoute();

    bool isCompassEnabled() const;
    bool isLocatePlaceButtonAvailable() const;
    bool isLocationButtonAvailable() const;
    bool isNavigationViewAvailable() const;

    // The layout steps: each takes its component's view and activates its constraints towards the map view.
    void layoutSceneView();
    void layoutSplashView();
    void layoutSelectorView();
    void layoutCompassView();
    void layoutLocationTrackerView();
    void layoutPlaceInfoView();
    void layoutLocatePlaceButtonView();
    void layoutLocatePlaceView();
    void layoutRouteSetupView();
    void layoutTopSafeMarginView();
    void layoutRouteView();
    void layoutNavigationView();
    void layoutErrorView();
    // The four edges of the component's view equal to the map view's.
    void pinToMapViewEdges(const std::shared_ptr<ZQRViewInterface>& component);
    // Above the selector when it is wanted and on screen, else above the safe area's bottom; at the safe
    // area's trailing edge.
    void placeInCorner(const std::shared_ptr<ZQRViewInterface>& component);

    // Shared only with the callbacks' weak references.
    std::shared_ptr<const void> mLifetime = std::make_shared<char>(0);

    bool mSelectorViewVisible = true;
    bool mRouteViewVisible = true;
    std::shared_ptr<ZQRViewInterface> mSplashView;
    std::shared_ptr<ZQRViewInterface> mSceneView;
    std::shared_ptr<ZQRViewInterface> mSelectorView;
    std::shared_ptr<ZQRViewInterface> mCompassView;
    std::shared_ptr<ZQRViewInterface> mPlaceInfoView;
    std::shared_ptr<ZQRViewInterface> mLocatePlaceButtonView;
    std::shared_ptr<ZQRViewInterface> mLocatePlaceView;
    std::shared_ptr<ZQRViewInterface> mLocationTrackerView;
    std::shared_ptr<ZQRViewInterface> mRouteSetupView;
    std::shared_ptr<ZQRViewInterface> mTopSafeMarginView;
    std::shared_ptr<ZQRViewInterface> mRouteView;
    std::shared_ptr<ZQRViewInterface> mNavigationView;
    std::shared_ptr<ZQRViewInterface> mErrorView;
    std::shared_ptr<ZQRAppParams> mAppParams;
};
