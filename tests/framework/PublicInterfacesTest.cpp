// The map view's public side: the defaults of every forwarded operation when no component serves it, the
// host's listeners kept without ownership and handed to their mediators, what the life-cycle and map
// listener mediators report, and deleting a cached map with its custom data version.
#include "camera/ZQRSceneContext.h"
#include "framework/ZQRBuildingListener.h"
#include "framework/ZQRCameraListener.h"
#include "framework/ZQRError.h"
#include "framework/ZQRLifeCycleListener.h"
#include "framework/ZQRLocationTrackingModeListener.h"
#include "framework/ZQRMapListener.h"
#include "framework/ZQRMapView.h"
#include "framework/ZQRPlaceListener.h"
#include "framework/ZQRPosition.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/storage/KeyedArchive.h"
#include "platform/storage/UserDefaults.h"
#include "routing/QxINavigation.h"
#include "sdk/bundles/ZQRBundleFactory.h"
#include "sdk/camera/ZQRExploreSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/interaction/ZQRMapTapGestureSignal.h"
#include "sdk/mapview/ZQRLifeCycleListenerMediator.h"
#include "sdk/placedata/ZQRMapReadyForPlaceUpdateSignal.h"
#include "sdk/places/ZQRCustomDataManager.h"
#include "sdk/places/ZQRPlaceInfoSignal.h"
#include "sdk/routes/ZQRRouteRequestSignal.h"
#include "sdk/utilities/ZQRCryptography.h"
#include "sdk/utilities/ZQRFiles.h"

#include "support/AppFolders.h"
#include "support/MachineDescription.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using nlohmann::json;
using platform::RunLoop;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// A machine of just the given components on a view without its own, in its initial state.
void post(std::shared_ptr<const ZQRSignal> signal, ZQRMapView& view)
{
    // The view is passed as the sender, so observers registered for another view stay silent. The
    // signal is queued, not delivered here: a test sees its effect only after it runs the main
    // loop until idle, and signals posted in a row arrive in that order.
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::move(signal), &view);
}

} // namespace

// The view is made without loading, so no component can serve its calls. The test first makes the
// calls that return nothing, some with values that differ from the defaults, then asks every
// getter and every operation with a result. Defaults found after those setters show that the view
// forwards values and does not remember them.
TEST(PublicInterfaces, AViewWithoutComponentsAnswersEveryDefault)
{
    // Declared before the view, so it is destroyed after it.
    platform::VirtualClock clock;
    const std::shared_ptr<ZQRMapView> view = ZQRMapView::initWithoutLoad();
    const ZQRPosition position(1, 2, 0);
    // Counts success and failure blocks alike, since neither may run. A block that was merely
    // queued would show up only once the loop has run, so the count is checked at the very end.
    int callbacks = 0;
    // Calls that answer nothing must not crash and must call nothing back.
    view->updateCamera(nullptr);
    view->animateCamera(nullptr);
    view->animateCamera(nullptr, 1.0f, nullptr);
    view->updateScene(nullptr);
    view->animateScene(nullptr);
    view->setFocusOnMap();
    view->computeRoute(nullptr, nullptr);
    view->setExcludedModalities({"stairs"});
    view->setExcludedAttributes({"a"});
    view->updatePlaceData(R"({"places": [], "categories": []})");
    view->queryPlacesWithFilter(nullptr, nullptr);
    view->updateLocation(nullptr);
    // Mode 2 has nowhere to be kept: getLocationTrackingMode must still answer 0 in the table
    // below, and the toggle modes set next must still read as absent.
    view->setLocationTrackingMode(2);
    view->setLocationTrackingButtonToggleModes({0, 2});
    // The default of the three visibility getters is true. Setting false here makes their rows
    // below meaningful: they must still answer true, because no component took the value.
    view->setSelectorViewVisible(false);
    view->setNavigationHeaderViewVisible(false);
    view->setCompassHeadingMarkerVisible(false);
    view->showPlaceInfo("p");
    view->showSearchViewWithTitle("t", nullptr);
    // The opposite of the default again: the four statistics flags are set to true here, and the
    // table expects each of them to read false.
    view->setStatisticsLog(true);
    view->setStatisticsLogCamera(true);
    view->setStatisticsLogLocation(true);
    view->setStatisticsLogInterest(true);
    view->setStatisticsTrackedPlaceIDs({"p"});
    view->fetchCustomDataWithSuccessBlock([&] { ++callbacks; }, [&](const ZQRError&) { ++callbacks; });

    // Building the table calls nothing on the view. Each lambda captures by reference and runs in
    // the loop below, after all the setters above.
    const struct
    {
        const char* mOperation;
        // True when the view gave the default. Rows therefore negate a call whose default is false
        // or no value, and return the call itself where the default is true.
        std::function<bool()> mAnswersDefault;
    } cases[] = {
        {"getCameraContext", [&] { return view->getCameraContext() == nullptr; }},
        {"getCameraMoveReason", [&] { return view->getCameraMoveReason() == 0; }},
        {"getModalities", [&] { return view->getModalities().empty(); }},
        {"getAttributes", [&] { return view->getAttributes().empty(); }},
        {"setPlaceID:data:", [&] { return !view->setPlaceID("p", std::string("{}")); }},
        {"setPlaceID:color:",
         [&] {
             // The explicit platform::Color selects the colour overload of setPlaceID. The row for
             // data wraps its literal in std::string to select the text overload.
             return !view->setPlaceID("p", platform::Color{1, 0, 0, 1});
         }},
        {"resetPlaceIDColor:", [&] { return !view->resetPlaceIDColor("p"); }},
        {"setPlaceColor:",
         [&] {
             return !view->setPlaceColor({{"p", platform::Color{1, 0, 0, 1}}});
         }},
        {"resetPlaceColor:", [&] { return !view->resetPlaceColor({"p"}); }},
        {"addPlaceID:imageURL:data:position:", [&] { return !view->addPlaceID("p", "i.png", {}, position); }},
        {"removePlaceID:", [&] { return !view->removePlaceID("p"); }},
        {"setPlaceID:position:animated:", [&] { return !view->setPlaceID("p", position, true); }},
        {"queryAllPlaceIDs", [&] { return view->queryAllPlaceIDs().empty(); }},
        {"getPlace:", [&] { return view->getPlace("p") == nullptr; }},
        {"queryAllCategoryIDs", [&] { return view->queryAllCategoryIDs().empty(); }},
        {"getCategory:", [&] { return view->getCategory("c") == nullptr; }},
        {"getPlacePosition:", [&] { return view->getPlacePosition("p") == nullptr; }},
        {"getPlaceBoundingPositions:", [&] { return view->getPlaceBoundingPositions("p").empty(); }},
        {"getLocationTrackingMode", [&] { return view->getLocationTrackingMode() == 0; }},
        {"getLocationTrackingButtonToggleModes", [&] { return !view->getLocationTrackingButtonToggleModes(); }},
        {"addOverlayViewID:view:position:", [&] { return !view->addOverlayViewID("o", nullptr, position); }},
        {"addOverlayViewID:view:position:anchorMode:",
         [&] { return !view->addOverlayViewID("o", nullptr, position, 1); }},
        {"addOverlayViewID:view:placeID:", [&] { return !view->addOverlayViewID("o", nullptr, "p"); }},
        {"addOverlayViewID:view:placeID:anchorMode:",
         [&] { return !view->addOverlayViewID("o", nullptr, "p", 1); }},
        {"setOverlayViewID:position:", [&] { return !view->setOverlayViewID("o", position); }},
        {"setOverlayViewID:placeID:", [&] { return !view->setOverlayViewID("o", "p"); }},
        {"removeOverlayViewID:", [&] { return !view->removeOverlayViewID("o"); }},
        {"getSelectorViewVisible", [&] { return view->getSelectorViewVisible(); }},
        {"getNavigationHeaderViewVisible", [&] { return view->getNavigationHeaderViewVisible(); }},
        {"getCompassHeadingMarkerVisible", [&] { return view->getCompassHeadingMarkerVisible(); }},
        {"setMapFont:", [&] { return !view->setMapFont("DejaVuSans.ttf"); }},
        {"isStatisticsLog", [&] { return !view->isStatisticsLog(); }},
        {"isStatisticsLogCamera", [&] { return !view->isStatisticsLogCamera(); }},
        {"isStatisticsLogLocation", [&] { return !view->isStatisticsLogLocation(); }},
        {"isStatisticsLogInterest", [&] { return !view->isStatisticsLogInterest(); }},
        {"getStatisticsTrackedPlaceIDs", [&] { return view->getStatisticsTrackedPlaceIDs().empty(); }},
        {"getCustomData", [&] { return !view->getCustomData(); }},
        {"getCachedMapDescriptorWithIdentifier:",
         [&] { return view->getCachedMapDescriptorWithIdentifier("h") == nullptr; }},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the operation's
    // name tells which row it was.
    for (const auto& c : cases)
        EXPECT_TRUE(c.mAnswersDefault()) << c.mOperation;

    // The only operation that reports its missing component.
    ZQRError error;
    // Here false comes with a filled error: domain, code and reason are all set by the call. The
    // deletion test further down compares against the same reason to tell this error from one
    // given by the bundle factory.
    EXPECT_FALSE(view->deleteCachedMapWithIdentifier("h", &error));
    EXPECT_EQ(error.mDomain, ZQRError::sdkDomain());
    EXPECT_EQ(error.mCode, 1);
    EXPECT_EQ(error.mReason, "No Bundle tool interface");
    // The error pointer is optional: with null the call must still answer false and must not write
    // through it.
    EXPECT_FALSE(view->deleteCachedMapWithIdentifier("h", nullptr));

    // Anything a call above had queued is run now, so a late callback would be counted.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(callbacks, 0);
}

// Each setter does two things: it keeps the listener at once, without owning it, and posts a
// notification with the view as sender. The test observes the notifications directly, without a
// state machine or mediators, then releases some listeners to show that the view did not keep them
// alive.
TEST(PublicInterfaces, ListenersAreKeptWithoutOwnershipAndHandedToTheirMediators)
{
    platform::VirtualClock clock;
    const std::shared_ptr<ZQRMapView> view = ZQRMapView::initWithoutLoad();
    // These local pointers are the owners for the whole test. Resetting one below must end its
    // listener's life.
    auto map = std::make_shared<ZQRMapListener>();
    auto lifeCycle = std::make_shared<ZQRLifeCycleListener>();
    auto place = std::make_shared<ZQRPlaceListener>();
    auto building = std::make_shared<ZQRBuildingListener>();
    auto camera = std::make_shared<ZQRCameraListener>();
    auto tracking = std::make_shared<ZQRLocationTrackingModeListener>();

    // Collects the notification names. Its address also serves as the observer's identity, for
    // registering and for removing.
    Strings heard;
    // The order is that of the setter calls below, because the recorded names are compared with
    // this list as a whole. A setter added or moved needs the same change here.
    const Strings names = {"MapListener",      "LifeCycleListener", "PlaceListener",
                           "BuildingListener", "CameraListener",    "LocationTrackingModeListener"};
    // Registering with the view as sender keeps notifications from other views out of the list.
    for (const std::string& name : names)
        platform::NotificationCenter::defaultCenter().addObserver(
            &heard, name, static_cast<const void*>(view.get()),
            [&](const platform::Notification& n) { heard.push_back(n.mName); });

    view->setMapListener(map);
    view->setLifeCycleListener(lifeCycle);
    view->setPlaceListener(place);
    view->setBuildingListener(building);
    view->setCameraListener(camera);
    view->setLocationTrackingModeListener(tracking);
    // Posted, not delivered inside the setters.
    EXPECT_TRUE(heard.empty());
    // The getters answer before the loop has run, so keeping the listener does not depend on its
    // notification being delivered.
    EXPECT_EQ(view->getMapListener(), map);
    EXPECT_EQ(view->getLifeCycleListener(), lifeCycle);
    EXPECT_EQ(view->getPlaceListener(), place);
    EXPECT_EQ(view->getBuildingListener(), building);
    EXPECT_EQ(view->getCameraListener(), camera);
    EXPECT_EQ(view->getLocationTrackingModeListener(), tracking);
    RunLoop::main().runUntilIdle();
    // One notification for each setter, in the order of the calls: a missing, doubled or reordered
    // one fails the comparison.
    EXPECT_EQ(heard, names);

    // The host owns its listeners: once it lets them go, the view answers none.
    map.reset();
    // The loop has already run, so no queued notification can still hold these two listeners.
    camera.reset();
    EXPECT_EQ(view->getMapListener(), nullptr);
    EXPECT_EQ(view->getCameraListener(), nullptr);
    // Null clears the listener even though the local pointer still owns it, which is a different
    // case from the two expired ones above.
    view->setLifeCycleListener(nullptr);
    EXPECT_EQ(view->getLifeCycleListener(), nullptr);
    RunLoop::main().runUntilIdle();
    // The observer's lambda refers to a local list, so it must be gone before that list is
    // destroyed.
    platform::NotificationCenter::defaultCenter().removeObserver(&heard);
}

// A machine with the mediator as its one described component turns posted signals into listener
// callbacks. The steps share that mediator and build on each other: no listener, a full listener,
// remembered place and route, a listener without callbacks, and a listener that has expired.
TEST(PublicInterfaces, TheLifeCycleMediatorReportsTheNewStateWithTheLastPlaceAndRoute)
{
    platform::VirtualClock clock;
    // Declared before the machine, which gets a pointer to it, so the machine is destroyed first.
    ZQRMapView view(ZQRMapView::WithoutLoad{});
    // The mediator hears the signals listed under its handles. LifeCycleListener is the one
    // setLifeCycleListener posts; without that entry the mediator would not learn of any listener.
    ZQRStateMachine machine(&view, machineDescription(json::array({{{"class", "ZQRLifeCycleListenerMediator"},
                                                                    {"id", "lifeCycleListenerMediator"},
                                                                    {"handles",
                                                                     {{{"signal", "LifeCycleListener"}},
                                                                      {{"signal", "State"}},
                                                                      {{"signal", "MapReadyForPlaceUpdate"}},
                                                                      {{"signal", "PlaceInfo"}},
                                                                      {{"signal", "RouteRequest"}}}}}})));
    // Never cleared during the test, so its size is a running total: 1 without a listener, 2 with
    // the full one, 3 with the silent one.
    Strings replies;
    platform::NotificationCenter::defaultCenter().addObserver(
        &replies, "MapReadyForPlaceUpdateReply", static_cast<const void*>(&view),
        [&](const platform::Notification& n) { replies.push_back(n.mName); });

    Strings heard;
    auto listener = std::make_shared<ZQRLifeCycleListener>();
    // Makes a callback that checks which view it was given and records a name. The name is
    // captured by copy because the callback outlives this call, while the list and the view are
    // captured by reference.
    const auto record = [&](const std::string& name) {
        return [&heard, &view, name](ZQRMapView& map) {
            EXPECT_EQ(&map, &view);
            heard.push_back(name);
        };
    };
    listener->mMapReadyForPlaceUpdate = record("readyForPlaceUpdate");
    listener->mMapDidInitializeEngine = record("didInitializeEngine");
    listener->mMapDidLoad = record("didLoad");
    listener->mMapDidGainFocus = record("didGainFocus");
    listener->mMapDidDisplaySearch = record("didDisplaySearch");
    listener->mMapDidDisplayRouteSetup = record("didDisplayRouteSetup");
    listener->mMapDidDisplayPlaceInfo = [&](ZQRMapView&, const std::string& id) {
        heard.push_back("didDisplayPlaceInfo " + id);
    };
    // The mediator only passes the route result on: any address stands for one.
    const auto owner = std::make_shared<int>(0);
    // The aliasing constructor shares ownership with the int but points at its address as another
    // type. The pointer may be passed on and compared, but must not be dereferenced, as no route
    // result lives there.
    const std::shared_ptr<const ZQRRouteResult> route(owner, reinterpret_cast<const ZQRRouteResult*>(owner.get()));
    // Tells three outcomes apart: no route, the very pointer made above, or "?" for any other, so
    // a wrong route cannot pass as the expected one.
    listener->mMapDidDisplayRoute = [&](ZQRMapView&, const std::shared_ptr<const ZQRRouteResult>& shown) {
        heard.push_back(std::string("didDisplayRoute ") + (!shown ? "none" : shown == route ? "the route" : "?"));
    };

    // Without a listener: no reports, but the reply that lets loading go on.
    post(std::make_shared<ZQRMapReadyForPlaceUpdateSignal>(), view);
    // New state 4 would give reports if there were a listener, so the empty list below really
    // shows that they were skipped.
    post(std::make_shared<ZQRStateSignal>(3, 4), view);
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(replies, Strings{"MapReadyForPlaceUpdateReply"});

    // The listener's signal is queued before the next one, so the mediator already knows the
    // listener when it handles the readiness signal.
    view.setLifeCycleListener(listener);
    post(std::make_shared<ZQRMapReadyForPlaceUpdateSignal>(), view);
    // Only the new state counts; states 0-3, 10 and 11 report nothing; a state entered again reports again.
    for (const auto& [from, to] : std::vector<std::pair<int64_t, int64_t>>{
             {11, 0}, {0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {11, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}})
        post(std::make_shared<ZQRStateSignal>(from, to), view);
    RunLoop::main().runUntilIdle();
    // Twelve state signals and one readiness signal give nine reports. State 4 gives
    // didInitializeEngine and then didLoad; state 5, entered from 4 and from 11, gives
    // didGainFocus twice; 6, 7, 8 and 9 give one each. The place id is empty and the route is none
    // because no place information or route request has been posted yet.
    EXPECT_EQ(heard, (Strings{"readyForPlaceUpdate", "didInitializeEngine", "didLoad", "didGainFocus",
                              "didGainFocus", "didDisplayPlaceInfo ", "didDisplaySearch", "didDisplayRouteSetup",
                              "didDisplayRoute none"}));
    EXPECT_EQ(replies.size(), 2u);

    // Two place information signals before the state: the report names the second place; the route screen
    // reports the route of the last route request.
    heard.clear();
    // The two signals also differ in having a position, but just the id reaches the listener, so
    // the expected text holds nothing else.
    post(std::make_shared<ZQRPlaceInfoSignal>("first", std::nullopt), view);
    post(std::make_shared<ZQRPlaceInfoSignal>("second", ZQRPosition(1, 2, 0)), view);
    // Old and new state are both 6, and the report still comes: the mediator does not wait for a
    // change of state.
    post(std::make_shared<ZQRStateSignal>(6, 6), view);
    post(std::make_shared<ZQRRouteRequestSignal>(nullptr, route, nullptr), view);
    post(std::make_shared<ZQRStateSignal>(6, 9), view);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(heard, (Strings{"didDisplayPlaceInfo second", "didDisplayRoute the route"}));

    // A listener with none of the operations hears nothing and loading still gets its reply.
    heard.clear();
    // Kept in a local variable because the view does not own it. Its callbacks are left unset, so
    // the mediator has to skip each of them and still send the reply.
    auto silent = std::make_shared<ZQRLifeCycleListener>();
    view.setLifeCycleListener(silent);
    post(std::make_shared<ZQRMapReadyForPlaceUpdateSignal>(), view);
    post(std::make_shared<ZQRStateSignal>(4, 5), view);
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(replies.size(), 3u);

    // A listener the host let go is forgotten without notice.
    view.setLifeCycleListener(listener);
    // Delivers the listener to the mediator while it is still alive. State 5 is then posted after
    // the reset, and would give didGainFocus if the mediator had kept the listener alive.
    RunLoop::main().runUntilIdle();
    listener.reset();
    post(std::make_shared<ZQRStateSignal>(4, 5), view);
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(heard.empty());
    // The observer refers to the local list of replies, so it is removed before that list goes.
    platform::NotificationCenter::defaultCenter().removeObserver(&replies);
}

// The shipped description: a map view made as a host makes it has the map listener mediator, which hears
// every explore and every tap posted with the view as sender.
TEST(PublicInterfaces, TheMapListenerHearsEveryExploreAndTap)
{
    platform::VirtualClock clock;
    AppFolders folders;
    // Made with a frame, the view builds its own state machine, unlike the views made without
    // loading above.
    ZQRMapView view(platform::Rect{{0, 0}, {320, 480}});
    ASSERT_NE(view.getMStateMachine(), nullptr);
    Strings heard;
    auto listener = std::make_shared<ZQRMapListener>();
    // The view mode arrives as a plain integer: eFloor as 1 and eGlobal as 0, as the expected
    // texts below show.
    listener->mMapSceneDidUpdate = [&](ZQRMapView& map, const ZQRSceneContext& scene, int64_t mode) {
        EXPECT_EQ(&map, &view);
        heard.push_back("scene " + scene.description() + " mode " + std::to_string(mode));
    };
    // The position is a pointer that is null when the tap signal carries none, so it is checked
    // before use.
    listener->mMapDidReceiveTapGesture = [&](ZQRMapView&, const ZQRPosition* position) {
        heard.push_back("tap " + (position ? position->description() : std::string("none")));
    };
    // Scene and mode vary from call to call; the rest is fixed, with animation on and a duration
    // of 0.
    const auto explore = [&](std::shared_ptr<const ZQRSceneContext> scene, ZQRViewMode mode) {
        post(std::make_shared<ZQRExploreSignal>(mode, std::move(scene), nullptr, true, false, nullptr, 0.0f),
             view);
    };
    const auto floor = ZQRSceneContext::initWithBuildingID("b1", "f2");

    // Set before anything is posted: the listener signal travels first.
    view.setMapListener(listener);
    // The same scene and mode are posted twice on purpose: equal explores must not be merged, so
    // two equal lines are expected.
    explore(floor, ZQRViewMode::eFloor);
    explore(floor, ZQRViewMode::eFloor);
    explore(ZQRSceneContext::initOutside(), ZQRViewMode::eGlobal);
    post(std::make_shared<ZQRMapTapGestureSignal>(ZQRPosition(48.5, 2.25, 0, floor)), view);
    post(std::make_shared<ZQRMapTapGestureSignal>(std::nullopt), view);
    RunLoop::main().runUntilIdle();
    // The floor and the tap are compared through their own description(), so a change in that
    // format does not break them. The outside scene is compared with literal text and would need
    // changing here.
    EXPECT_EQ(heard, (Strings{"scene " + floor->description() + " mode 1",
                              "scene " + floor->description() + " mode 1", "scene {Outside} mode 0",
                              "tap " + ZQRPosition(48.5, 2.25, 0, floor).description(), "tap none"}));

    // A listener without the operations, then a cleared listener: nothing is heard, nothing breaks.
    heard.clear();
    view.setMapListener(std::make_shared<ZQRMapListener>());
    explore(floor, ZQRViewMode::eFloor);
    view.setMapListener(nullptr);
    explore(floor, ZQRViewMode::eFloor);
    post(std::make_shared<ZQRMapTapGestureSignal>(std::nullopt), view);
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(heard.empty());

    // Unloading makes mediators that know no listener, though the view still names the one last set.
    view.setMapListener(listener);
    // Delivers the listener to the present mediator before unloading. Were its signal still
    // queued, it could reach the new mediator and spoil the check that this one knows no listener.
    RunLoop::main().runUntilIdle();
    view.unloadMap();
    EXPECT_EQ(view.getMapListener(), listener);
    explore(floor, ZQRViewMode::eFloor);
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(heard.empty());
    // Setting the same listener again has to post again, although the view already names it. A
    // shortcut for an unchanged listener would leave the new mediator without one.
    view.setMapListener(listener);
    explore(floor, ZQRViewMode::eFloor);
    RunLoop::main().runUntilIdle();
    // One report, for the explore posted after the listener was set again. The earlier one was
    // dropped, not held back until a listener came.
    EXPECT_EQ(heard.size(), 1u);
}

// Puts a map in the cache by hand, once with custom data and a stored version and once without,
// and deletes it through the view. Each pass must leave neither the folder nor the version, and a
// second deletion must fail.
TEST(PublicInterfaces, DeletingACachedMapForgetsItsCustomDataVersionFirst)
{
    platform::VirtualClock clock;
    AppFolders folders;
    const std::string hash = "0123456789abcdef";
    // Folder and key both derive from the hash, so the test follows the manager's own naming and
    // does not repeat it.
    const std::string folder = ZQRCustomDataManager::customDataFolder(hash);
    const std::string key = ZQRCustomDataManager::versionKey(hash);
    // A failed ASSERT in here leaves the lambda but not the test, which would go on with an
    // incomplete cache and fail further down.
    const auto cache = [&](bool withCustomData) {
        ASSERT_TRUE(ZQRFiles::createPath(folder));
        ZQRFiles::writeData(platform::Bytes{'{', '}'}, folder + "/descriptor.json");
        if (withCustomData) {
            ZQRFiles::writeData(platform::Bytes{'{', '}'}, ZQRCustomDataManager::customDataPath(hash));
            // Writes the version in the form storedVersion reads: an archive with a "timestamp",
            // kept in the user defaults under the hash's key. The check for 7 below proves that
            // the setup is readable before anything is deleted.
            platform::KeyedArchive version("ZQRCustomDataVersion");
            version.encodeInt64("timestamp", 7);
            platform::UserDefaults::standard().set(key, version.toData());
            platform::UserDefaults::standard().synchronize();
            ASSERT_EQ(ZQRCustomDataManager::storedVersion(hash), 7);
        }
    };

    ZQRMapView view(platform::Rect{{0, 0}, {320, 480}});
    // The pass without custom data shows that a version that was never stored does not make the
    // deletion fail.
    for (const bool withCustomData : {true, false}) {
        SCOPED_TRACE(withCustomData ? "with custom data" : "without custom data");
        cache(withCustomData);
        ZQRError error;
        EXPECT_TRUE(view.deleteCachedMapWithIdentifier(hash, &error)) << error.mReason;
        EXPECT_FALSE(fs::exists(folder));
        EXPECT_FALSE(ZQRCustomDataManager::storedVersion(hash));
        // Looks at the raw entry as well, since a value left behind but unreadable could also make
        // storedVersion answer nothing.
        EXPECT_FALSE(platform::UserDefaults::standard().get(key));
        // Nothing cached any more: the bundle factory's own error.
        EXPECT_FALSE(view.deleteCachedMapWithIdentifier(hash, &error));
        // A different reason from the view's own shows that the call reached a component, which
        // then refused it.
        EXPECT_NE(error.mReason, "No Bundle tool interface");
    }
}

// The address is set once on the view and must arrive at two components. It is compared without
// running the main loop, so both must have it by the time setMapServerURL returns.
TEST(PublicInterfaces, TheServerAddressReachesTheBundleFactoryAndTheCustomDataManager)
{
    platform::VirtualClock clock;
    AppFolders folders;
    ZQRMapView view(platform::Rect{{0, 0}, {320, 480}});
    // The cast gives null both for a missing component and for one of another class, so both
    // pointers are asserted before they are used.
    const auto factory =
        std::dynamic_pointer_cast<ZQRBundleFactory>(view.getMStateMachine()->getComponent("bundleFactory"));
    const auto customData = std::dynamic_pointer_cast<ZQRCustomDataManager>(
        view.getMStateMachine()->getComponent("customDataManager"));
    ASSERT_TRUE(factory && customData);
    EXPECT_EQ(customData->getMMapServerURL(), ZQRMapView::defaultMapServerURL());
    view.setMapServerURL("http://127.0.0.1:9/maps/");
    EXPECT_EQ(factory->getMapServerURL(), "http://127.0.0.1:9/maps/");
    EXPECT_EQ(customData->getMMapServerURL(), "http://127.0.0.1:9/maps/");
}

// Explore signals compare by view mode, scene (by value), flags, duration (exactly) and reason.
TEST(PublicInterfaces, ExploreSignalsCompareByTheirOutcome)
{
    const auto floor = ZQRSceneContext::initWithBuildingID("b", "f");
    // Builds a signal from the five properties under test and holds the remaining arguments fixed.
    // The move reason is set afterwards because it is not one of the constructor's arguments here.
    const auto make = [&](ZQRViewMode mode, std::shared_ptr<const ZQRSceneContext> scene, bool animated,
                          float duration, ZQRCameraMoveReason reason) {
        auto signal = std::make_shared<ZQRExploreSignal>(mode, std::move(scene), nullptr, animated, false, nullptr,
                                                         duration);
        signal->setMCameraMoveReason(reason);
        return signal;
    };
    const auto base = make(ZQRViewMode::eFloor, floor, true, 0.5f, ZQRCameraMoveReason::eAPI);
    // Each row differs from the base in one respect, so a failure points at one property. The
    // duration row uses 0.50001 against 0.5: the gap is far larger than the spacing of floats
    // there, so the two are distinct values, yet a comparison with a tolerance of 0.0001 would
    // wrongly call them equal.
    const struct
    {
        const char* mWhat;
        std::shared_ptr<ZQRExploreSignal> mOther;
        bool mEqual;
    } cases[] = {
        {"an equal scene of another object",
         make(ZQRViewMode::eFloor, ZQRSceneContext::initWithBuildingID("b", "f"), true, 0.5f,
              ZQRCameraMoveReason::eAPI),
         true},
        {"another view mode", make(ZQRViewMode::eGlobal, floor, true, 0.5f, ZQRCameraMoveReason::eAPI), false},
        {"another floor",
         make(ZQRViewMode::eFloor, ZQRSceneContext::initWithBuildingID("b", "g"), true, 0.5f,
              ZQRCameraMoveReason::eAPI),
         false},
        {"not animated", make(ZQRViewMode::eFloor, floor, false, 0.5f, ZQRCameraMoveReason::eAPI), false},
        {"another duration", make(ZQRViewMode::eFloor, floor, true, 0.50001f, ZQRCameraMoveReason::eAPI), false},
        {"another reason", make(ZQRViewMode::eFloor, floor, true, 0.5f, ZQRCameraMoveReason::eGesture), false},
    };
    EXPECT_TRUE(base->isEqualToSignal(*base));
    for (const auto& c : cases) {
        // Compared in both directions, because a check made by one signal on another need not be
        // symmetric by itself.
        EXPECT_EQ(base->isEqualToSignal(*c.mOther), c.mEqual) << c.mWhat;
        EXPECT_EQ(c.mOther->isEqualToSignal(*base), c.mEqual) << c.mWhat;
    }
}
