// Place and building selection without the engine: the selection of a place through the solver, the host's
// place listener and back; the engine's place listener registered once whatever the order of its inputs;
// what the building listener mediator does with a picked building.
#include "SelectionFakes.h"

#include "camera/ZQRCameraHeading.h"
#include "camera/ZQRCameraUpdate.h"
#include "framework/ZQRBuildingListener.h"
#include "framework/ZQRMapView.h"
#include "framework/ZQRPlaceListener.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "sdk/camera/ZQRExploreRequestSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/places/ZQRDidSelectBuildingSignal.h"
#include "sdk/places/ZQRDidSelectPlaceSignal.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRPlaceInfoSignal.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRPositionUtilsReadySignal.h"
#include "sdk/selection/ZQRDidSelectPlaceMediatorReplySignal.h"
#include "sdk/selection/ZQRDidSelectPlaceMediatorRequestSignal.h"

#include "support/AppFolders.h"
#include "support/MachineDescription.h"
#include "support/SignalLog.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using nlohmann::json;
using platform::RunLoop;
using Strings = std::vector<std::string>;

namespace {

// Formats a position for comparison as text. std::to_string writes six decimals, so (46.5, 6.25,
// 0) gives "at 46.500000,6.250000"; the altitude is left out, and two positions that differ only
// in it read the same. Expected texts have to be built with this function too, or the decimals
// won't match.
std::string describePosition(const std::optional<ZQRPosition>& position)
{
    return position
               ? "at " + std::to_string(position->getLatitude()) + "," + std::to_string(position->getLongitude())
               : "nowhere";
}

// The selection path's signals, each with its place, position and answer.
std::string describeSelection(const ZQRSignal& signal)
{
    // The dynamic type picks the format, and a null result from the cast falls through to the next
    // candidate.
    if (const auto* s = dynamic_cast<const ZQRDidSelectPlaceSignal*>(&signal))
        return s->getPlaceID() + " " + describePosition(s->getPosition());
    if (const auto* s = dynamic_cast<const ZQRDidSelectPlaceMediatorRequestSignal*>(&signal))
        return s->getPlaceID() + " " + describePosition(s->getPosition());
    // The reply is the one signal here that also carries the host's answer, so its text shows
    // which way the path will go next.
    if (const auto* s = dynamic_cast<const ZQRDidSelectPlaceMediatorReplySignal*>(&signal))
        return s->getPlaceID() + " " + describePosition(s->getPosition()) +
               (s->getConsumeEvent() ? " consumed" : " not consumed");
    if (const auto* s = dynamic_cast<const ZQRPlaceInfoSignal*>(&signal))
        return s->getMPlaceID() + " " + describePosition(s->getMPosition());
    // A signal with nothing to describe, such as PlaceConsumedMapRequest, ends here; its entry in
    // the expected lists is the bare name.
    return "";
}

// The signals to log, named without the class prefix and the Signal suffix. A signal left out of
// this list would not show up in the expected sequences below.
const Strings mscSelectionSignals = {"DidSelectPlace", "DidSelectPlaceMediatorRequest",
                                     "DidSelectPlaceMediatorReply", "PlaceConsumedMapRequest", "PlaceInfo"};

// A machine of the dispatcher alone, handling its four inputs.
json dispatcherMachine()
{
    // In nlohmann::json a brace list becomes an object when all its elements are pairs that start
    // with a string. The component's three pairs therefore make an object, while the four handled
    // signals, being objects themselves, stay an array. Dropping a brace level changes the shape
    // without a compile error.
    return machineDescription(json::array({{{"class", "ZQRPlaceSelectedDispatcher"},
                                            {"id", "placeSelectedDispatcher"},
                                            {"handles",
                                             {{{"signal", "MapLoaded"}},
                                              {{"signal", "ParametersLoaded"}},
                                              {{"signal", "PlaceDataLoaded"}},
                                              {{"signal", "PositionUtilsReady"}}}}}}));
}

// Queues a signal for the view. Nothing is handled until the run loop turns, so callers follow up
// with runUntilIdle() before they check results. The pointer is taken by value: a caller that
// passes a named signal keeps its own reference and can post it again.
void post(std::shared_ptr<const ZQRSignal> signal, ZQRMapView& view)
{
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::move(signal), &view);
}

} // namespace

// The map view's showPlaceInfo goes the way of a pick: the solver checks the place, the host is asked, and
// its answer decides between the place information and the map. Every step is a signal of its own.
TEST(PlaceSelection, ASelectionAsksTheHostAndEndsInThePlaceInformationOrTheMap)
{
    platform::VirtualClock clock;
    AppFolders folders;
    auto table = std::make_shared<PlaceTable>();
    // The two tables differ on purpose: "shop" has a place and a position, "bare" a place without
    // a position, and "ghost", used below, is in neither.
    table->mPlaces = {{"shop", makePlace("shop", "Shop")}, {"bare", makePlace("bare", "No POI")}};
    table->mPositions = {{"shop", ZQRPosition(46.5, 6.25, 0)}};
    // Set up before the view is constructed, so that the table is already in place when the view
    // starts.
    PlaceDataSourceStandIn standIn(table);
    ZQRMapView view(platform::Rect{{0, 0}, {320, 480}});
    ASSERT_NE(view.getMStateMachine(), nullptr);
    SignalLog log(&view, mscSelectionSignals, describeSelection);

    // The ways a host can be present. eWithoutOperation is a listener object whose callback was
    // left empty, which has to end like no listener at all.
    enum class Host
    {
        eNone,
        eWithoutOperation,
        eDeclines,
        eConsumes
    };
    // One row: what is selected and how the host behaves, then the signals expected in order and
    // the calls the host should have received.
    struct Case
    {
        const char* mName;
        Host mHost;
        std::function<void()> mSelect;
        Strings mExpected;
        Strings mHostHeard;
    };
    const std::string at = describePosition(ZQRPosition(46.5, 6.25, 0));
    // Differs from the table's 46.5, 6.25, so a picked position that was overwritten by the
    // looked-up one would show in the log.
    const std::string picked = describePosition(ZQRPosition(46.75, 6.5, 0));
    // showPlaceInfo passes just an id, hence "nowhere" in the first signal; from the request on,
    // the position is the one found in the table.
    const Strings informed = {"DidSelectPlace shop nowhere", "DidSelectPlaceMediatorRequest shop " + at,
                              "DidSelectPlaceMediatorReply shop " + at + " not consumed", "PlaceInfo shop " + at};
    // The two rows that stop at once use a host that would record a call, so their empty last list
    // shows that the host was not asked.
    const Case cases[] = {
        {"a known place without a host listener", Host::eNone, [&] { view.showPlaceInfo("shop"); }, informed, {}},
        {"a host listener without the operation",
         Host::eWithoutOperation,
         [&] { view.showPlaceInfo("shop"); },
         informed,
         {}},
        {"a host that declines", Host::eDeclines, [&] { view.showPlaceInfo("shop"); }, informed, {"shop " + at}},
        {"a host that consumes",
         Host::eConsumes,
         [&] { view.showPlaceInfo("shop"); },
         {"DidSelectPlace shop nowhere", "DidSelectPlaceMediatorRequest shop " + at,
          "DidSelectPlaceMediatorReply shop " + at + " consumed", "PlaceConsumedMapRequest"},
         {"shop " + at}},
        {"an unknown place stops at once",
         Host::eDeclines,
         [&] { view.showPlaceInfo("ghost"); },
         {"DidSelectPlace ghost nowhere"},
         {}},
        {"a place without a position stops at once",
         Host::eDeclines,
         [&] { view.showPlaceInfo("bare"); },
         {"DidSelectPlace bare nowhere"},
         {}},
        {"a picked position is kept",
         Host::eNone,
         [&] { post(std::make_shared<ZQRDidSelectPlaceSignal>("shop", ZQRPosition(46.75, 6.5, 0)), view); },
         {"DidSelectPlace shop " + picked, "DidSelectPlaceMediatorRequest shop " + picked,
          "DidSelectPlaceMediatorReply shop " + picked + " not consumed", "PlaceInfo shop " + picked},
         {}},
    };
    // One view serves all the rows, so each row has to set its own listener and empty the log
    // before it selects.
    for (const Case& c : cases) {
        // Declared before the listener whose callback refers to it, so it is destroyed after that
        // listener.
        Strings heard;
        auto listener = std::make_shared<ZQRPlaceListener>();
        if (c.mHost == Host::eDeclines || c.mHost == Host::eConsumes)
            listener->mMapDidSelectPlace = [&heard, consume = c.mHost == Host::eConsumes](
                                               ZQRMapView&, const std::string& id, const ZQRPosition* position) {
                // The host gets the position as a pointer that may be null; null is recorded as
                // "nowhere".
                heard.push_back(id + " " + describePosition(position ? std::optional(*position) : std::nullopt));
                return consume;
            };
        view.setPlaceListener(c.mHost == Host::eNone ? nullptr : listener);
        // Lets the new listener, and whatever the view still has queued, be processed first. The
        // take() that follows throws those entries away, so the next one returns the signals of
        // this selection alone.
        RunLoop::main().runUntilIdle();
        log.take();
        c.mSelect();
        RunLoop::main().runUntilIdle();
        // Compares the order as well as the content; the row's name tells which case failed.
        EXPECT_EQ(log.take(), c.mExpected) << c.mName;
        EXPECT_EQ(heard, c.mHostHeard) << c.mName;
    }
}

// The mediator holds the last listener set, without owning it.
TEST(PlaceSelection, TheHostListenerIsReplacedClearedAndForgotten)
{
    platform::VirtualClock clock;
    AppFolders folders;
    auto table = std::make_shared<PlaceTable>();
    table->mPlaces = {{"shop", makePlace("shop", "Shop")}};
    table->mPositions = {{"shop", ZQRPosition(46.5, 6.25, 0)}};
    PlaceDataSourceStandIn standIn(table);
    ZQRMapView view(platform::Rect{{0, 0}, {320, 480}});
    // No describing function is given, so the entries are bare signal names.
    SignalLog log(&view, {"PlaceConsumedMapRequest", "PlaceInfo"});
    Strings heard;
    // Makes a listener that records its name and gives a fixed answer. The name is kept as a
    // pointer, which is fine for the string literals passed here.
    const auto listener = [&heard](const char* name, bool consume) {
        auto made = std::make_shared<ZQRPlaceListener>();
        made->mMapDidSelectPlace = [&heard, name, consume](ZQRMapView&, const std::string&, const ZQRPosition*) {
            heard.push_back(name);
            return consume;
        };
        return made;
    };
    // The answers differ so that the log also tells the two apart: "first" consumes and leads to
    // PlaceConsumedMapRequest, "second" declines and leads to PlaceInfo.
    auto first = listener("first", true);
    auto second = listener("second", false);
    // Runs the loop to the end, so one selection is finished before the listener changes again.
    const auto select = [&] {
        view.showPlaceInfo("shop");
        RunLoop::main().runUntilIdle();
    };

    // Two settings in a row without a loop turn between them: the later one has to win, so the
    // first selection reaches "second".
    view.setPlaceListener(first);
    view.setPlaceListener(second);
    select();
    view.setPlaceListener(first);
    select();
    view.setPlaceListener(nullptr);
    select();
    view.setPlaceListener(first);
    // The setting has to be delivered while the listener is still alive. The reset then drops the
    // test's own reference, and the last selection must get by without a host.
    RunLoop::main().runUntilIdle();
    first.reset();
    select();
    // Four selections but two calls: "second" declines, "first" consumes, and the cleared and the
    // destroyed listener are not called, which leads to PlaceInfo both times.
    EXPECT_EQ(heard, (Strings{"second", "first"}));
    EXPECT_EQ(log.take(), (Strings{"PlaceInfo", "PlaceConsumedMapRequest", "PlaceInfo", "PlaceInfo"}));
}

// However the map module, the venue layout, the POI access and the position utilities arrive, the engine's
// place listener is made and registered once, when the last of them is there, and never again.
TEST(PlaceSelection, TheEnginePlaceListenerIsRegisteredOnceWhateverTheOrderOfItsInputs)
{
    platform::VirtualClock clock;
    ZQRMapView view(ZQRMapView::WithoutLoad{});
    // The inputs are owned by the test for its whole length, so none of them can expire between
    // two steps of an order.
    auto venueLayout = std::make_shared<ZQRVenueLayout>(json::object(), json::object());
    auto positionUtils = std::make_shared<ZQRPositionUtils>(nullptr, venueLayout);
    auto poiDao = std::make_shared<FunctionPoiDao>([](const std::string&) { return nullptr; });
    FakeMapModule module;

    // Each call makes a new signal around the same shared objects, so an input can be posted
    // repeatedly, in any order.
    const std::vector<std::function<void()>> inputs = {
        [&] {
            auto signal = std::make_shared<ZQRMapLoadedSignal>(nullptr);
            // The module is handed over as a plain pointer to a local, which is declared before
            // the machines and so outlives them.
            signal->setMQxMapModule(&module);
            post(signal, view);
        },
        [&] { post(std::make_shared<ZQRParametersLoadedSignal>(nullptr, venueLayout), view); },
        [&] { post(std::make_shared<ZQRPlaceDataLoadedSignal>(nullptr, nullptr, poiDao), view); },
        [&] { post(std::make_shared<ZQRPositionUtilsReadySignal>(positionUtils), view); },
    };
    // Must start sorted: next_permutation goes upwards from here and returns false after the last
    // order, so a different start would skip some.
    std::vector<size_t> order = {0, 1, 2, 3};
    int orders = 0;
    do {
        // The module is shared by all the orders, so the previous order's registration has to go
        // before counting starts again.
        module.mListeners.clear();
        // A new machine for each order brings a dispatcher that has seen no input yet; it is
        // destroyed at the end of the loop body.
        ZQRStateMachine machine(&view, dispatcherMachine());
        std::string sequence;
        for (size_t step = 0; step < order.size(); ++step) {
            // Spells the order so far for the failure message, for example "203" after the third
            // step of 2, 0, 3, 1.
            sequence += std::to_string(order[step]);
            inputs[order[step]]();
            RunLoop::main().runUntilIdle();
            // Checked after each step, not just at the end: the count has to be 0 after the first
            // three inputs and 1 after the fourth, so registering too early fails as well.
            EXPECT_EQ(module.mListeners.size(), step + 1 == order.size() ? 1u : 0u) << sequence;
        }
        // The same inputs again, and new ones: the listener keeps what it was made with.
        for (const auto& input : inputs)
            input();
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(module.mListeners.size(), 1u) << sequence;
        ++orders;
    } while (std::next_permutation(order.begin(), order.end()));
    // 4! = 24 orders; this guards the loop itself against ending early.
    EXPECT_EQ(orders, 24);
}

// An input that has gone by the time the last one arrives does not count as there.
TEST(PlaceSelection, TheEnginePlaceListenerWaitsForInputsThatAreStillAlive)
{
    platform::VirtualClock clock;
    ZQRMapView view(ZQRMapView::WithoutLoad{});
    ZQRStateMachine machine(&view, dispatcherMachine());
    auto venueLayout = std::make_shared<ZQRVenueLayout>(json::object(), json::object());
    auto positionUtils = std::make_shared<ZQRPositionUtils>(nullptr, venueLayout);
    FakeMapModule module;
    // Kept in a variable because the same signal is posted again further down.
    auto loaded = std::make_shared<ZQRMapLoadedSignal>(nullptr);
    loaded->setMQxMapModule(&module);
    post(loaded, view);
    post(std::make_shared<ZQRParametersLoadedSignal>(nullptr, venueLayout), view);
    post(std::make_shared<ZQRPositionUtilsReadySignal>(positionUtils), view);
    {
        auto gone = std::make_shared<FunctionPoiDao>([](const std::string&) { return nullptr; });
        post(std::make_shared<ZQRPlaceDataLoadedSignal>(nullptr, nullptr, gone), view);
        RunLoop::main().runUntilIdle();
        // The control case: with the POI access still held by this block, all four inputs are
        // there and the listener is registered. Without it, the empty list at the end would prove
        // little.
        ASSERT_EQ(module.mListeners.size(), 1u);
    }
    // A second dispatcher whose POI access goes before the other inputs arrive: nothing is registered.
    module.mListeners.clear();
    ZQRStateMachine second(&view, dispatcherMachine());
    {
        // The block holds the test's only reference to this POI access, so after the closing brace
        // the queued signal is what keeps it.
        auto gone = std::make_shared<FunctionPoiDao>([](const std::string&) { return nullptr; });
        post(std::make_shared<ZQRPlaceDataLoadedSignal>(nullptr, nullptr, gone), view);
    }
    // The loop's turn is over, and the signal that held the access with it.
    RunLoop::main().runUntilIdle();
    // The module, the layout and the position utilities are still held by the test, which leaves
    // the POI access as the one input that has gone.
    post(loaded, view);
    post(std::make_shared<ZQRParametersLoadedSignal>(nullptr, venueLayout), view);
    post(std::make_shared<ZQRPositionUtilsReadySignal>(positionUtils), view);
    RunLoop::main().runUntilIdle();
    // Only the first machine's dispatcher, which has its listener already, heard these.
    EXPECT_TRUE(module.mListeners.empty());
}

// A picked building is the host's when it says so; otherwise the mediator asks for the floor view of that
// building, facing the building's own heading.
TEST(BuildingSelection, APickedBuildingIsExploredUnlessTheHostConsumesIt)
{
    platform::VirtualClock clock;
    ZQRMapView view(ZQRMapView::WithoutLoad{});
    // The mediator is the machine's only component and handles two signals: one for the host's
    // listener, one for the picked building.
    ZQRStateMachine machine(
        &view, machineDescription(json::array(
                   {{{"class", "ZQRBuildingListenerMediator"},
                     {"id", "buildingListenerMediator"},
                     {"handles", {{{"signal", "BuildingListener"}}, {{"signal", "DidSelectBuilding"}}}}}})));
    // Reduces a request to one line, with "?" for whatever is not as expected, so a wrong field
    // shows up as a text difference.
    SignalLog log(&view, {"ExploreRequest"}, [](const ZQRSignal& signal) -> std::string {
        const auto* request = dynamic_cast<const ZQRExploreRequestSignal*>(&signal);
        const ZQRCameraUpdate* update = request ? request->getMCameraUpdate().get() : nullptr;
        // The order of the tests matters: the update is checked before its targets are read, and
        // the count before the first target is accessed. A target can hold other types than an id,
        // hence the variant check.
        if (!update || update->getTargets().size() != 1 ||
            !std::holds_alternative<std::string>(update->getTargets()[0]))
            return "?";
        const std::string& building = std::get<std::string>(update->getTargets()[0]);
        // Compared by value with a heading made from the target's own id, so a heading for another
        // place would not pass.
        const bool facesBuilding =
            update->getHeading()->isEqualToHeading(ZQRCameraHeading::cameraHeadingForPlaceID(building).get());
        return building + (update->getViewMode() == ZQRViewMode::eFloor ? " floor" : " ?") +
               (facesBuilding ? " its heading" : " ?") + (request->getMAnimated() ? " animated" : " at once") +
               (request->getMCameraMoveReason() == ZQRCameraMoveReason::eInternal ? " internal" : " ?");
    });

    enum class Host
    {
        eNone,
        eWithoutOperation,
        eDeclines,
        eConsumes,
        eCleared
    };
    // Being asked and exploring are separate expectations: a host that declines is asked and the
    // building is still explored, and only consuming stops the exploration.
    const struct
    {
        const char* mName;
        Host mHost;
        bool mHostAsked;
        bool mExplored;
    } cases[] = {
        {"no listener", Host::eNone, false, true},
        {"a listener without the operation", Host::eWithoutOperation, false, true},
        {"a host that declines", Host::eDeclines, true, true},
        {"a host that consumes", Host::eConsumes, true, false},
        {"a listener set to nothing", Host::eCleared, false, true},
    };
    for (const auto& c : cases) {
        Strings heard;
        auto listener = std::make_shared<ZQRBuildingListener>();
        // The rows without a listener and with a cleared one get a working callback too, so a call
        // that should not happen would be recorded.
        if (c.mHost != Host::eWithoutOperation)
            listener->mMapDidSelectBuilding = [&heard, consume = c.mHost == Host::eConsumes](
                                                  ZQRMapView&, const std::string& id,
                                                  const ZQRPosition* position) {
                heard.push_back(id + " " + describePosition(position ? std::optional(*position) : std::nullopt));
                return consume;
            };
        view.setBuildingListener(c.mHost == Host::eNone ? nullptr : listener);
        // Both settings and the pick are queued before the loop runs, so they have to take effect
        // in the order they were made.
        if (c.mHost == Host::eCleared)
            view.setBuildingListener(nullptr);
        post(std::make_shared<ZQRDidSelectBuildingSignal>("main", ZQRPosition(46.5, 6.25, 0)), view);
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(heard,
                  c.mHostAsked ? Strings{"main " + describePosition(ZQRPosition(46.5, 6.25, 0))} : Strings{})
            << c.mName;
        // take() also empties the log, so the next row starts with no entries.
        EXPECT_EQ(log.take(),
                  c.mExplored ? Strings{"ExploreRequest main floor its heading animated internal"} : Strings{})
            << c.mName;
    }
}
