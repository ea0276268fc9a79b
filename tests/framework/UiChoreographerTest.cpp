// The user-interface choreographer over the description's own view components: which views stand over the
// map in each state, in which order, and where the constraints put them once laid out; the view-control
// flags; a map view outside any window; a layout callback that outlives the choreographer.
#include "framework/ZQRMapView.h"
#include "platform/layout/LayoutConstraint.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/views/Window.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRContainerViewComponent.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/framework/ZQRViewInterface.h"
#include "sdk/loading/ZQREAGLView.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/parameters/ZQRAppParams.h"
#include "sdk/utilities/ZQRJson.h"
#include "sdk/views/ZQRUiChoreographer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using nlohmann::json;
using platform::Rect;

namespace {

// The window: 320 x 480 points with a status bar, a home indicator and uneven sides, so that the safe area
// differs from the map view on every edge. Safe area: x 4 to 312, y 20 to 446.
const platform::EdgeInsets mscInsets{20.0, 4.0, 34.0, 8.0};
// The map view gets this same size at the origin, so window coordinates and map coordinates are
// the same and every expected rectangle can be read against the safe area's edges directly.
constexpr double kWidth = 320.0;
constexpr double kHeight = 480.0;
// Given to the route header in the fixture, so that hanging from it differs from hanging from the margin.
constexpr double kRouteHeaderHeight = 56.0;

// The choreographer's element as the SDK ships it.
json shippedChoreographerElement()
{
    // A description without a component list yields an empty array, so the loop simply ends. The
    // temporary list lives as long as the loop does, and returning the element copies it out
    // before the list goes.
    const json description = ZQRJson::initWithJsonFile(ZQRMapView::getBundle() + "/zqr_state_machine.json");
    for (const json& element : description.value("components", json::array())) {
        if (element.value("id", std::string()) == "uiChoreographer")
            return element;
    }
    // An empty object stands for a description that has no such element.
    return json::object();
}

// Works on its own copy of the element, so the caller's stays whole. An id that matches no child
// is passed over without a sign.
json withoutChildren(json element, const std::vector<std::string>& ids)
{
    json& children = element["components"];
    for (const std::string& id : ids) {
        for (auto it = children.begin(); it != children.end(); ++it) {
            if (it->value("id", std::string()) == id) {
                // Erasing invalidates the iterator, so the search has to stop here. One child at
                // most goes for each id given.
                children.erase(it);
                break;
            }
        }
    }
    return element;
}

// Each control is switched by its own parameter group. Nested braces become JSON objects because
// every inner list is a pair that begins with a string.
json allControlsOff()
{
    return {{"compassParams", {{"enabled", false}}},
            {"locatePlaceParams", {{"buttonAvailable", false}}},
            {"locationParams", {{"buttonAvailable", false}}},
            {"navigationParams", {{"navigationViewAvailable", false}}}};
}

json allControlsOn()
{
    return {{"compassParams", {{"enabled", true}}},
            {"locatePlaceParams", {{"buttonAvailable", true}}},
            {"locationParams", {{"buttonAvailable", true}}},
            {"navigationParams", {{"navigationViewAvailable", true}}}};
}

// One map view with its choreographer, driven as the running program would drive it: through
// notifications posted for that map view. The tests then read the resulting subviews and frames.
struct Screen
{
    // With inWindow false the map view has no superview, yet the window and the choreographer are
    // still made, so a test can add the view later.
    explicit Screen(const json& element = shippedChoreographerElement(), bool inWindow = true)
    {
        mapView->setFrame(Rect{{0, 0}, {kWidth, kHeight}});
        window.setWindowSafeAreaInsets(mscInsets);
        // The insets belong to the window, so the map view can only be affected by them from
        // inside it.
        if (inWindow)
            window.addSubview(mapView);
        // The registry builds the component from its class name and gives back a general
        // component, hence the cast. The same map view is passed here and as the object of each
        // notification below, which ties the two together.
        choreographer = std::dynamic_pointer_cast<ZQRUiChoreographer>(
            ZQRComponentRegistry::shared().create("ZQRUiChoreographer", mapView.get(), element));
        // The scene view shows the engine view once the map is loaded.
        ZQRNotificationCenter::postSyncNotificationWithSignal(
            std::make_shared<ZQRMapLoadedSignal>(std::make_shared<ZQREAGLView>(Rect{{0, 0}, {1, 1}})),
            mapView.get());
        // A test may have removed this component, in which case there is no view to give a height.
        if (const auto routeView = view("routeView")) {
            routeView->setTranslatesAutoresizingMaskIntoConstraints(false);
            routeView->heightAnchor().constraintEqualToConstant(kRouteHeaderHeight)->setActive(true);
        }
    }
    // The body runs before the members are destroyed, so work still queued on the main run loop
    // finishes while the window and the map view exist, and none of it is left for the next test.
    ~Screen() { platform::RunLoop::main().runUntilIdle(); }

    // The second argument is an empty weak pointer: these parameters come without a venue layout.
    void parameters(const json& data)
    {
        ZQRNotificationCenter::postSyncNotificationWithSignal(
            std::make_shared<ZQRParametersLoadedSignal>(std::make_shared<ZQRAppParams>(data),
                                                        std::weak_ptr<ZQRVenueLayout>()),
            mapView.get());
    }
    // The signal carries the step from the previous state to the new one. Asking for the same
    // state twice posts a step such as 5 to 5, which still lays the views out again.
    void state(int64_t newState)
    {
        ZQRNotificationCenter::postSyncNotificationWithSignal(std::make_shared<ZQRStateSignal>(mState, newState),
                                                              mapView.get());
        // Recorded after posting, so the next signal starts from here. The layout pass then turns
        // the constraints into frames, which would otherwise be stale when a test reads them.
        mState = newState;
        window.layoutIfNeeded();
    }
    std::shared_ptr<platform::View> view(const std::string& id) const
    {
        // An unknown id and a component that has no view both end as null, so callers can use this
        // to ask whether a view exists.
        const auto component = std::dynamic_pointer_cast<ZQRViewInterface>(choreographer->getComponent(id));
        return component ? component->getView() : nullptr;
    }
    // The ids of the map view's subviews, bottom first ("?" for a view of no component).
    std::vector<std::string> shown() const
    {
        // A subview is recognised by comparing its pointer with the view of each component. One
        // that matches none still takes a place in the list, so a stray view makes a comparison
        // fail instead of going unnoticed.
        std::vector<std::string> ids;
        for (const std::shared_ptr<platform::View>& subview : mapView->getSubviews()) {
            std::string id = "?";
            for (const auto& [childID, child] : choreographer->getComponents()) {
                const auto component = std::dynamic_pointer_cast<ZQRViewInterface>(child);
                if (component && component->getView() == subview)
                    id = childID;
            }
            ids.push_back(id);
        }
        return ids;
    }

    // Members are destroyed in reverse order: the choreographer goes before the map view, the map
    // view before the window, and the clock last.
    platform::VirtualClock clock;
    platform::Window window{Rect{{0, 0}, {kWidth, kHeight}}};
    std::shared_ptr<ZQRMapView> mapView = ZQRMapView::initWithoutLoad();
    std::shared_ptr<ZQRUiChoreographer> choreographer;
    // The starting state is one that changes nothing on screen, so the first signal is a step from
    // 11 to whatever the test asks for.
    int64_t mState = 11;
};

const Rect kFull{{0, 0}, {kWidth, kHeight}};
// The stand-in selector: the closed pill, 44 high, its bottom 30 above the safe area's bottom, centred.
const Rect kSelector{{140, 372}, {40, 44}};
// 44 square, 10 from the safe area's trailing edge; 10 above the selector, or 10 above the safe area.
const Rect kCornerAboveSelector{{258, 318}, {44, 44}};
// Bottom edge 392 + 44 = 436, which is 446 - 10; right edge 258 + 44 = 302, which is 312 - 10.
// Compass and tracker share this square, so their order decides which one is on top.
const Rect kCornerAboveSafeArea{{258, 392}, {44, 44}};
// Inset by 10 from the safe area at the left, top and right: 4 + 10 = 14, 20 + 10 = 30, and 14 +
// 288 = 302 = 312 - 10.
const Rect kLocatePlaceButton{{14, 30}, {288, 44}};
// Keeps to the safe area at the sides, 4 to 312, but runs down to the map view's own bottom edge:
// 192 + 288 = 480, past the safe area's 446.
const Rect kPlaceInfo{{4, 192}, {308, 288}};
// Fills the strip above the safe area over the full width, ignoring the side insets.
const Rect kTopSafeMargin{{0, 0}, {kWidth, 20}};
const Rect kRouteHeader{{0, 20}, {kWidth, kRouteHeaderHeight}};
// The header ends at 20 + 56 = 76 and the navigation view starts there. Without the header it
// moves up by 56 to the margin's lower edge at 20.
const Rect kNavigationBelowHeader{{0, 20 + kRouteHeaderHeight}, {kWidth, 240}};
const Rect kNavigationBelowMargin{{0, 20}, {kWidth, 240}};

} // namespace

TEST(UiChoreographer, EachStateShowsItsViewsInOrderAtTheirPlaces)
{
    const struct
    {
        const char* what;
        // Null means that no parameters signal is posted at all; an empty object is posted, but
        // names no control.
        json parameters;
        bool selector;
        bool header;
        // The rows show what the numbers stand for: 0 splash, 5 map, 6 place information, 7
        // locating a place, 8 route set-up, 9 route, 10 error.
        int64_t state;
        // A list and not a map, because the order is checked too: in the route state, for example,
        // the header has to come after the navigation view to lie over it.
        std::vector<std::pair<std::string, Rect>> expected; // bottom first
    } cases[] = {
        {"update bundle", json::object(), true, true, 0, {{"splashView", kFull}}},
        // Before the parameters arrive every optional control counts as off.
        {"map before the parameters", json(), true, true, 5, {{"sceneView", kFull}, {"selectorView", kSelector}}},
        {"map, every control off",
         allControlsOff(),
         true,
         true,
         5,
         {{"sceneView", kFull}, {"selectorView", kSelector}}},
        {"map, every control on",
         allControlsOn(),
         true,
         true,
         5,
         {{"sceneView", kFull},
          {"selectorView", kSelector},
          {"locatePlaceButtonView", kLocatePlaceButton},
          {"compassView", kCornerAboveSelector},
          {"locationTrackerView", kCornerAboveSelector}}},
        {"map without the selector: the corner sits on the safe area",
         allControlsOn(),
         false,
         true,
         5,
         {{"sceneView", kFull},
          {"locatePlaceButtonView", kLocatePlaceButton},
          {"compassView", kCornerAboveSafeArea},
          {"locationTrackerView", kCornerAboveSafeArea}}},
        {"place information: no selector, compass or tracker",
         allControlsOn(),
         true,
         true,
         6,
         {{"sceneView", kFull}, {"locatePlaceButtonView", kLocatePlaceButton}, {"placeInfoView", kPlaceInfo}}},
        {"place information, no button",
         allControlsOff(),
         true,
         true,
         6,
         {{"sceneView", kFull}, {"placeInfoView", kPlaceInfo}}},
        {"locate place", allControlsOn(), true, true, 7, {{"locatePlaceView", kFull}}},
        {"route set-up", allControlsOn(), true, true, 8, {{"routeSetupView", kFull}}},
        {"error", allControlsOn(), true, true, 10, {{"errorView", kFull}}},
        {"route: header above the navigation view",
         allControlsOn(),
         true,
         true,
         9,
         {{"sceneView", kFull},
          {"selectorView", kSelector},
          {"topSafeMarginView", kTopSafeMargin},
          {"navigationView", kNavigationBelowHeader},
          {"routeView", kRouteHeader},
          {"compassView", kCornerAboveSelector},
          {"locationTrackerView", kCornerAboveSelector}}},
        {"route: header, no navigation view",
         allControlsOff(),
         true,
         true,
         9,
         {{"sceneView", kFull},
          {"selectorView", kSelector},
          {"topSafeMarginView", kTopSafeMargin},
          {"routeView", kRouteHeader}}},
        {"route: header hidden, the navigation view hangs from the margin",
         {{"navigationParams", {{"navigationViewAvailable", true}}}},
         false,
         false,
         9,
         {{"sceneView", kFull},
          {"topSafeMarginView", kTopSafeMargin},
          {"navigationView", kNavigationBelowMargin}}},
        {"route: header hidden, no navigation view: neither margin nor header",
         allControlsOff(),
         true,
         false,
         9,
         {{"sceneView", kFull}, {"selectorView", kSelector}}},
    };
    // Every row gets a new screen, so flags, parameters and views of one row cannot help or spoil
    // the next.
    for (const auto& c : cases) {
        Screen screen;
        ASSERT_TRUE(screen.choreographer);
        if (!c.parameters.is_null())
            screen.parameters(c.parameters);
        // The flags are set before any state is posted, because they are read when a state is laid
        // out.
        screen.choreographer->setSelectorViewVisible(c.selector);
        screen.choreographer->setNavigationHeaderViewVisible(c.header);
        // From another laid-out state, so that what the state shows replaces what was there.
        screen.state(c.state == 10 ? 0 : 10);
        screen.state(c.state);

        std::vector<std::string> ids;
        for (const auto& [id, frame] : c.expected)
            ids.push_back(id);
        // Comparing whole lists also catches views that should have gone. A mismatch is only
        // recorded, so the frames below are still checked.
        EXPECT_EQ(screen.shown(), ids) << c.what;
        for (const auto& [id, frame] : c.expected) {
            const std::shared_ptr<platform::View> view = screen.view(id);
            // The view is dereferenced next, so a missing one ends the test here.
            ASSERT_TRUE(view) << c.what << ": " << id;
            EXPECT_EQ(view->getFrame(), frame)
                << c.what << ": " << id << " at " << view->getFrame().origin.x << "," << view->getFrame().origin.y
                << " " << view->getFrame().size.width << "x" << view->getFrame().size.height;
        }
    }
}

TEST(UiChoreographer, LoadingStatesAndUnknownStatesKeepWhatIsShown)
{
    Screen screen;
    screen.parameters(allControlsOn());
    // State 0 puts the splash view up; the four that follow must leave it as the only view, even
    // though all controls are on.
    for (int64_t state : {0, 1, 2, 3, 4}) {
        screen.state(state);
        EXPECT_EQ(screen.shown(), std::vector<std::string>{"splashView"}) << state;
    }
    screen.state(5);
    const std::vector<std::string> map = screen.shown();
    // Makes sure that state 5 really replaced the splash view. Otherwise the comparisons below
    // could hold with nothing ever having changed.
    EXPECT_EQ(map.front(), "sceneView");
    // Each of these starts from the one before, so the signals read 5 to 11, 11 to 12 and 12 to
    // -1.
    for (int64_t state : {11, 12, -1}) {
        screen.state(state);
        EXPECT_EQ(screen.shown(), map) << state;
    }
}

TEST(UiChoreographer, AMapViewOutsideAnyViewChangesNothing)
{
    Screen screen(shippedChoreographerElement(), false);
    screen.state(0);
    // State 0 would show the splash view if the map view had a superview.
    EXPECT_TRUE(screen.mapView->getSubviews().empty());

    // Put into a view, the next state lays out; taken out again, states leave the views as they were.
    screen.window.addSubview(screen.mapView);
    // No parameters were posted, so only the two views that depend on no optional control appear.
    screen.state(5);
    EXPECT_EQ(screen.shown(), (std::vector<std::string>{"sceneView", "selectorView"}));
    // The fixture still holds the map view, so it survives without a superview and keeps its own
    // subviews. State 10 would otherwise replace them with the error view.
    screen.mapView->removeFromSuperview();
    screen.state(10);
    EXPECT_EQ(screen.shown(), (std::vector<std::string>{"sceneView", "selectorView"}));
}

TEST(UiChoreographer, VisibilityFlagsTakeEffectAtTheNextLayoutAndNeedTheirComponents)
{
    {
        // The inner scope ends this screen, and runs its queued work, before the second one is
        // built.
        Screen screen;
        screen.parameters(allControlsOn());
        screen.state(5);
        screen.choreographer->setSelectorViewVisible(false);
        // The getter follows the setter at once; only the layout waits.
        EXPECT_FALSE(screen.choreographer->getSelectorViewVisible());
        // Still on screen until the next map state.
        EXPECT_EQ(screen.view("selectorView")->getSuperview(), screen.mapView.get());
        EXPECT_EQ(screen.view("compassView")->getFrame(), kCornerAboveSelector);
        // Posting the current state again is enough to apply the flag. The selector leaves, and
        // the compass drops from 318 to 392 because it now rests on the safe area.
        screen.state(5);
        EXPECT_EQ(screen.view("selectorView")->getSuperview(), nullptr);
        EXPECT_EQ(screen.view("compassView")->getFrame(), kCornerAboveSafeArea);
    }

    Screen bare(withoutChildren(shippedChoreographerElement(), {"selectorView", "routeView"}));
    // A flag cannot be turned on for a component that the description does not contain: the setter
    // is given true, yet the getter stays false.
    bare.choreographer->setSelectorViewVisible(true);
    bare.choreographer->setNavigationHeaderViewVisible(true);
    EXPECT_FALSE(bare.choreographer->getSelectorViewVisible());
    EXPECT_FALSE(bare.choreographer->getNavigationHeaderViewVisible());
    bare.parameters(allControlsOn());
    bare.state(9);
    // The margin is shown although there is no header, because the navigation view needs it to
    // hang from.
    EXPECT_EQ(bare.shown(), (std::vector<std::string>{"sceneView", "topSafeMarginView", "navigationView",
                                                      "compassView", "locationTrackerView"}));
    EXPECT_EQ(bare.view("navigationView")->getFrame(), kNavigationBelowMargin);
    EXPECT_EQ(bare.view("compassView")->getFrame(), kCornerAboveSafeArea);
}

namespace {

// A view component that keeps the choreographer's layout callback to call it later.
class ZQRKeptCallbackView : public ZQRContainerViewComponent
{
public:
    // Has to equal the class given in the replaced element below, since components are created by
    // class name.
    static constexpr std::string_view mscClassName = "ZQRKeptCallbackView";
    using ZQRContainerViewComponent::ZQRContainerViewComponent;
    std::string_view getClassName() const override { return mscClassName; }
    // The base class adds the view with no callback, so nothing is constrained at this point and
    // the callback is left for the test to run.
    void addView(platform::View* mapView, const Constraints& constraints) override
    {
        ZQRContainerViewComponent::addView(mapView, nullptr);
        mKept = constraints;
    }
    // Empty until the choreographer first shows this view.
    Constraints mKept;
};

} // namespace

TEST(UiChoreographer, ALayoutCallbackCalledAfterTheChoreographerIsGoneDoesNothing)
{
    // Registered before the screen is built, because building it creates the components. The
    // registry is shared, so the class stays known to tests that run later in this process.
    ZQRComponentRegistry::shared().add<ZQRKeptCallbackView>();
    json element = shippedChoreographerElement();
    for (json& child : element["components"]) {
        // The whole child is replaced, but it keeps its id, by which the choreographer finds the
        // view to show in state 10.
        if (child["id"] == "errorView")
            child = {{"class", "ZQRKeptCallbackView"}, {"id", "errorView"}};
    }
    Screen screen(element);
    // Showing the error view is what hands the callback over to the component.
    screen.state(10);
    // This pointer keeps the component, and the callback stored in it, alive when the
    // choreographer goes.
    const auto kept =
        std::dynamic_pointer_cast<ZQRKeptCallbackView>(screen.choreographer->getComponent("errorView"));
    ASSERT_TRUE(kept && kept->mKept);
    std::shared_ptr<platform::View> errorView = kept->getView();
    // The component outlives its parent here; the callback must not reach the destroyed choreographer.
    screen.choreographer.reset();
    kept->mKept();
    // The view is off the map view and the late call did not put it back. The empty constraint
    // list shows that it added nothing to the map view either.
    EXPECT_EQ(errorView->getSuperview(), nullptr);
    EXPECT_TRUE(screen.mapView->getConstraints().empty());
}

TEST(UiChoreographer, ShowingTheViewsAgainLeavesNoConstraintsBehind)
{
    Screen screen;
    screen.parameters(allControlsOn());
    screen.state(5);
    // The counts are taken after one showing and serve as the measure for later ones, so the test
    // does not depend on how many constraints a layout needs.
    const size_t mapConstraints = screen.mapView->getConstraints().size();
    const size_t compassConstraints = screen.view("compassView")->getConstraints().size();
    const size_t trackerConstraints = screen.view("locationTrackerView")->getConstraints().size();
    // With a count of zero the comparison at the end would prove nothing.
    EXPECT_GT(mapConstraints, 0u);
    // State 9 shows compass and tracker in another layout, 6 takes them away and 5 brings them
    // back. A single constraint left behind per round would make the final count three too high.
    for (int round = 0; round < 3; ++round) {
        screen.state(9);
        screen.state(6);
        screen.state(5);
    }
    EXPECT_EQ(screen.mapView->getConstraints().size(), mapConstraints);
    EXPECT_EQ(screen.view("compassView")->getConstraints().size(), compassConstraints);
    EXPECT_EQ(screen.view("locationTrackerView")->getConstraints().size(), trackerConstraints);
    // Equal counts could still hide the wrong constraints, so the place is checked as well.
    EXPECT_EQ(screen.view("compassView")->getFrame(), kCornerAboveSelector);
}
