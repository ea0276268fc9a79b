// The state machine's description that the SDK ships, against the layer's registry: every component it
// names can be made and hears every signal its class handles, the ids other parts look up are there, and
// the transitions carry loading, errors and the screens. Each issue that builds components adds them to
// the description; the tables below name what is required of every component class once it exists.
#include "framework/ZQRMapView.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "sdk/framework/ZQRComponent.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRStateClass.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/utilities/ZQRJson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

// The component classes of the layer. A class of this list that is registered must appear in the
// description (a component built but never made would do nothing).
const std::set<std::string> mscLayerClasses = {
    "ZQRBuildingListenerMediator",
    "ZQRBuildingManager",
    "ZQRBuildingOverlay",
    "ZQRBundleFactory",
    "ZQRBundleSelector",
    "ZQRCameraDrivenExplorer",
    "ZQRCameraListenerMediator",
    "ZQRCameraManager",
    "ZQRCompassDataSource",
    "ZQRCompassView",
    "ZQRComputeRouteAPIBridge",
    "ZQRCustomDataManager",
    "ZQRDeviceOrientationDispatcher",
    "ZQRErrorView",
    "ZQRExploreSolver",
    "ZQRLayerManager",
    "ZQRLifeCycleListenerMediator",
    "ZQRLocatePlaceAPIBridge",
    "ZQRLocatePlaceButtonView",
    "ZQRLocatePlaceView",
    "ZQRLocationAPIBridge",
    "ZQRLocationOverlay",
    "ZQRLocationTracker",
    "ZQRLocationTrackerView",
    "ZQRLocationTrackingModeAPIBridge",
    "ZQRLocationTrackingModeListenerMediator",
    "ZQRManipulator",
    "ZQRMapAPIBridge",
    "ZQRMapInteractionDispatcher",
    "ZQRMapListenerMediator",
    "ZQRMapLoader",
    "ZQRMarkerOverlay",
    "ZQRNavigationController",
    "ZQRNavigationInstructionSource",
    "ZQRNavigationOverlay",
    "ZQRNavigationView",
    "ZQROverlayViewManager",
    "ZQRParametersLoader",
    "ZQRPlaceDataSource",
    "ZQRPlaceInfoAPIBridge",
    "ZQRPlaceInfoView",
    "ZQRPlaceListenerMediator",
    "ZQRPlaceOverlay",
    "ZQRPlaceSelectedDispatcher",
    "ZQRPlaceSelectedSolver",
    "ZQRResourceManager",
    "ZQRRouteComputer",
    "ZQRRouteController",
    "ZQRRouteSetupController",
    "ZQRRouteSetupView",
    "ZQRRouteView",
    "ZQRSceneView",
    "ZQRSelectorView",
    "ZQRSplashView",
    "ZQRStatisticsAPIBridge",
    "ZQRStatisticsManager",
    "ZQRStyleAPIBridge",
    "ZQRThemeLoader",
    "ZQRTopSafeMarginView",
    "ZQRUiChoreographer",
    "ZQRUtilsController",
};

// Top-level ids that other parts of the layer look up, with their classes: required once the class exists.
const std::map<std::string, std::string> mscRequiredIDs = {
    {"computeRouteAPIBridge", "ZQRComputeRouteAPIBridge"},
    {"locationAPIBridge", "ZQRLocationAPIBridge"},
    {"locationTrackingModeAPIBridge", "ZQRLocationTrackingModeAPIBridge"},
    {"overlayViewManager", "ZQROverlayViewManager"},
    {"placeDataSource", "ZQRPlaceDataSource"},
    {"locatePlaceAPIBridge", "ZQRLocatePlaceAPIBridge"},
    {"mapAPIBridge", "ZQRMapAPIBridge"},
    {"statisticsAPIBridge", "ZQRStatisticsAPIBridge"},
    {"bundleFactory", "ZQRBundleFactory"},
    {"uiChoreographer", "ZQRUiChoreographer"},
    {"styleAPIBridge", "ZQRStyleAPIBridge"},
    {"placeInfoAPIBridge", "ZQRPlaceInfoAPIBridge"},
    {"locationOverlay", "ZQRLocationOverlay"},
    {"cameraManager", "ZQRCameraManager"},
    {"customDataManager", "ZQRCustomDataManager"},
    {"routeComputer", "ZQRRouteComputer"},
    {"themeLoader", "ZQRThemeLoader"},
    {"resourceManager", "ZQRResourceManager"},
};

// Where the components of the user-interface choreographer are placed: its children, by id.
const std::vector<std::string> mscChoreographerChildren = {
    "splashView",      "sceneView",   "selectorView",        "placeInfoView", "locatePlaceButtonView",
    "locatePlaceView", "compassView", "routeSetupView",      "routeView",     "topSafeMarginView",
    "navigationView",  "errorView",   "locationTrackerView",
};

// Reads the file anew from the SDK's bundle at each call, so every test has its own copy. The
// bundle is found through a static method and needs no map view.
json shippedDescription()
{
    return ZQRJson::initWithJsonFile(ZQRMapView::getBundle() + "/zqr_state_machine.json");
}

// Calls `visit` for every element of the tree, parents before children, with its path of ids.
void forEachElement(const json& elements, const std::string& path,
                    const std::function<void(const json& element, const std::string& path)>& visit)
{
    // The path grows by one id at each level, for example "/uiChoreographer/splashView", and is
    // used in the failure messages. An element without an id shows as "?". Each element must be a
    // JSON object, since value() throws on other types.
    for (const json& element : elements) {
        const std::string here = path + "/" + element.value("id", std::string("?"));
        visit(element, here);
        // Children are walked even when `visit` gave up on their parent, because an ASSERT inside
        // the visitor only returns from the visitor.
        if (element.contains("components"))
            forEachElement(element["components"], here, visit);
    }
}

} // namespace

// Checks the agreement in both directions: what the description names must exist in the registry,
// and what the registry holds for the layer must be named in the description. The walk over the
// tree does the first and collects the class names that the closing loop needs for the second.
TEST(ShippedDescription, EveryComponentIsRegisteredAndListsExactlyItsHandlers)
{
    const json description = shippedDescription();
    // The [] operator on a const json is undefined for a missing key, so the key's presence has to
    // be settled before the list is read below.
    ASSERT_TRUE(description.is_object() && description.contains("components"));
    const ZQRComponentRegistry& registry = ZQRComponentRegistry::shared();
    // Filled during the walk at every depth, so a class used only as a nested child counts as
    // made.
    std::set<std::string> named;
    // The visitor returns void, as ASSERT requires. A fatal failure in it skips the rest of this
    // one element, and the walk goes on with the next, so one run reports the faults of the whole
    // tree.
    forEachElement(description["components"], "", [&](const json& element, const std::string& path) {
        ASSERT_TRUE(element.is_object()) << path;
        // Each `contains` stands before the [] on the same key, because reading a missing key of a
        // const json is undefined.
        ASSERT_TRUE(element.contains("id") && element["id"].is_string()) << path;
        ASSERT_TRUE(element.contains("class") && element["class"].is_string()) << path;
        const std::string className = element["class"];
        named.insert(className);
        // These two are EXPECTs because they fail for different reasons, a class name unknown to
        // the layer and a class nobody registered, and both should be reported.
        EXPECT_TRUE(mscLayerClasses.count(className)) << path << ": " << className << " is no class of the layer";
        EXPECT_TRUE(registry.hasClass(className)) << path << ": " << className << " is not registered";

        std::vector<std::string> listed;
        // A component without "handles" counts as listing nothing. That is right only for a class
        // that handles nothing, which the last check of the visitor decides.
        for (const json& handle : element.value("handles", json::array())) {
            ASSERT_TRUE(handle.contains("signal") && handle["signal"].is_string()) << path;
            listed.push_back(handle["signal"]);
            // First direction: each listed signal must have a handler in the class, as a
            // subscription without one is ignored at delivery and would go unnoticed.
            EXPECT_NE(registry.findHandler(className, listed.back()), nullptr)
                << path << ": " << className << " has no handler for " << listed.back();
        }
        // Both checks that follow rely on the sorted order. A list of Go, State, Go becomes Go,
        // Go, State, where adjacent_find sees the pair, and binary_search needs sorted input to be
        // correct at all.
        std::sort(listed.begin(), listed.end());
        EXPECT_TRUE(std::adjacent_find(listed.begin(), listed.end()) == listed.end())
            << path << ": a signal listed twice is handled twice";
        // Second direction: a handler whose signal is not listed would never be called. Together
        // with the check in the loop above, the listed and the handled signals are the same set.
        for (const std::string& signal : registry.getHandledSignals(className))
            EXPECT_TRUE(std::binary_search(listed.begin(), listed.end(), signal))
                << path << ": " << className << " handles " << signal << " but does not list it";
    });

    // Goes through the registry and not through the table, so a class of the table that is not
    // registered yet is no failure. Classes outside the table, such as the probe components of
    // other tests in the same program, are passed over.
    for (const std::string& className : registry.getClassNames()) {
        EXPECT_TRUE(!mscLayerClasses.count(className) || named.count(className))
            << className << " is built but the description never makes it";
    }
}

// Builds a real machine from the shipped description and looks the components up as other code
// does. The lookup by id sees only the top level, so a required component moved below another one
// fails here even though it is still made.
TEST(ShippedDescription, TheIdsOtherPartsLookUpAreTopLevelComponents)
{
    // Declared first so that it outlives the view and the machine; the machine in turn is
    // destroyed before the view whose address it was given.
    platform::VirtualClock clock;
    ZQRMapView view(ZQRMapView::WithoutLoad{});
    const json description = shippedDescription();
    ZQRStateMachine machine(&view, description);
    const ZQRComponentRegistry& registry = ZQRComponentRegistry::shared();
    for (const auto& [id, className] : mscRequiredIDs) {
        // The table may run ahead of the code: an id is demanded only once its class is
        // registered.
        if (!registry.hasClass(className))
            continue;
        const std::shared_ptr<ZQRComponent> component = machine.getComponent(id);
        // This must be an ASSERT, because the next line dereferences the component.
        ASSERT_NE(component, nullptr) << id;
        EXPECT_EQ(component->getClassName(), className) << id;
    }
    // No check is lost when the choreographer is absent: its id is in the table above, so with its
    // class registered the loop has already ended the test.
    if (const std::shared_ptr<ZQRComponent> choreographer = machine.getComponent("uiChoreographer")) {
        for (const std::string& child : mscChoreographerChildren)
            EXPECT_NE(choreographer->getComponent(child), nullptr) << child;
    }
    // The bundle selector, whatever its id, is a top-level component: it works in the first state.
    if (registry.hasClass("ZQRBundleSelector")) {
        // The selector has no fixed id to look up, so it is searched by class name among the
        // top-level components only.
        bool found = false;
        for (const auto& [id, component] : machine.getComponents())
            found = found || component->getClassName() == "ZQRBundleSelector";
        EXPECT_TRUE(found);
    }
    // Lets work queued while the components were made run now, with the view and the machine still
    // alive, and not in a later test.
    platform::RunLoop::main().runUntilIdle();
}

TEST(ShippedDescription, TransitionsCarryLoadingErrorsAndTheScreens)
{
    using S = ZQRStateClass;
    platform::VirtualClock clock;
    ZQRMapView view(ZQRMapView::WithoutLoad{});
    ZQRStateMachine machine(&view, shippedDescription());
    // The initial state is set by construction: the machine has not been started and already
    // reports it.
    EXPECT_EQ(machine.getCurrentState(), S::eUpdateBundle);

    // Every state's table, as read: state -> signal -> next state.
    std::map<int64_t, ZQRStateMachine::TransitionTable> expected;
    expected[S::eUpdateBundle] = {{"BundleReady", S::eLoadMap}, {"Error", S::eError}};
    expected[S::eLoadMap] = {{"MapLoaded", S::eLoadParameters}, {"Error", S::eError}};
    expected[S::eLoadParameters] = {{"ParametersLoaded", S::eLoadPlaceData}, {"Error", S::eError}};
    // The tables are compared whole, so this state must have exactly one way out. An "Error"
    // transition added to it in the description would fail the test until it is added here too.
    expected[S::eLoadPlaceData] = {{"PlaceDataLoaded", S::eSelectDataset}};
    expected[S::eSelectDataset] = {{"DatasetSelected", S::eMap}, {"Error", S::eError}};
    // Relies on the five screen states being numbered without gaps, map 5 to route 9, with the
    // error state at 10 outside the range. They all share one table, so any screen can be left for
    // any other, and a request for the screen already shown is a transition as well.
    for (int64_t screen = S::eMap; screen <= S::eRoute; ++screen)
        expected[screen] = {{"PlaceInfo", S::ePlaceInfo},          {"LocatePlaceRequest", S::eLocatePlace},
                            {"RouteSetupRequest", S::eRouteSetup}, {"RouteSetupViewRequest", S::eRouteSetup},
                            {"RouteRequest", S::eRoute},           {"MapRequest", S::eMap},
                            {"PlaceConsumedMapRequest", S::eMap}};
    // The error state has no way out but unloading the map.
    expected[S::eError] = {};

    const auto& repository = machine.getStateRepository();
    for (const auto& [state, table] : expected) {
        const auto found = repository.find(state);
        const std::string name = S::toStringForState(state).value_or("?");
        // A state without transitions may be missing from the repository or have an empty table;
        // both mean that no signal leads out of it.
        if (table.empty()) {
            EXPECT_TRUE(found == repository.end() || found->second.empty()) << name;
            continue;
        }
        // Ends the test for a missing state, since `found` is dereferenced next.
        ASSERT_NE(found, repository.end()) << name;
        EXPECT_EQ(found->second, table) << name;
    }
    // The loop covers the states 0 to 10. This covers the remaining one, from which no signal may
    // lead either.
    EXPECT_EQ(repository.count(S::eUnknown), 0u);
    platform::RunLoop::main().runUntilIdle();
}
