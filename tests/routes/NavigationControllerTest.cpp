// The navigation controller on scripted timelines: the test plays the state machine, the instruction source,
// the overlay and the engine navigation by posting their signals, and reads what the controller posts back.
// The controller is the shipped description's element, so its subscriptions are the shipped ones.
#include "NavigationFakes.h"

#include "camera/ZQRCameraUpdate.h"
#include "camera/ZQRSceneContext.h"
#include "foundation/QxPositionToolbox.h"
#include "framework/ZQRLocation.h"
#include "framework/ZQRMapView.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "routes/ZQRRouteRequest.h"
#include "sdk/camera/ZQRExploreRequestSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/location/ZQRLocationDataSignal.h"
#include "sdk/location/ZQRLocationTrackingModeStateSignal.h"
#include "sdk/navigation/ZQRInstructionIndex.h"
#include "sdk/navigation/ZQRInstructionRequestSignal.h"
#include "sdk/navigation/ZQRInstructionSignal.h"
#include "sdk/navigation/ZQRInstructionsGeneratedSignal.h"
#include "sdk/navigation/ZQRNavigationController.h"
#include "sdk/navigation/ZQRNavigationDisplayRequestSignal.h"
#include "sdk/navigation/ZQRNavigationOverlayDestroyedSignal.h"
#include "sdk/navigation/ZQRNavigationOverlayGeneratedSignal.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRPositionUtilsReadySignal.h"
#include "sdk/routes/ZQRRouteRequestSignal.h"
#include "sdk/utilities/ZQRJson.h"

#include "support/FakeMapModule.h"
#include "support/MachineDescription.h"
#include "support/SignalLog.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using nlohmann::json;
using Strings = std::vector<std::string>;

// Floor f1 from 0 to 4 metres, f2 from 4 to 8.
class FloorHeightsMapModule : public FakeMapModule
{
public:
    using FakeMapModule::getHeightRange;
    bool getHeightRange(const std::string& layerName, float& lower, float& upper) override
    {
        if (layerName != "f1" && layerName != "f2")
            return false;
        lower = layerName == "f1" ? 0.0f : 4.0f;
        upper = lower + 4.0f;
        return true;
    }
};

namespace {

const Strings mscControllerSignals = {"NavigationDisplayRequest",
                                      "NavigationDisplayReady",
                                      "NavigationDestroyRequest",
                                      "NavigationDestroyFinish",
                                      "InstructionRequest",
                                      "Instruction",
                                      "ExploreRequest"};

std::string navigationIndexText(uint64_t index)
{
    return index == ZQRInstructionIndexNone ? "none" : std::to_string(index);
}

// Each signal with what it carries: the display request its navigation's name and first instruction; an
// explore request whether it animates, the latitudes it frames and its paddings.
std::string describeNavigationSignal(const ZQRSignal& signal)
{
    if (const auto* display = dynamic_cast<const ZQRNavigationDisplayRequestSignal*>(&signal)) {
        const auto* navigation = dynamic_cast<const ScriptedNavigation*>(display->getMQxNavigation().get());
        return (navigation ? navigation->mName : "?") + " " + navigationIndexText(display->getMInstructionIndex());
    }
    if (const auto* request = dynamic_cast<const ZQRInstructionRequestSignal*>(&signal))
        return navigationIndexText(request->getMInstructionIndex());
    if (const auto* instruction = dynamic_cast<const ZQRInstructionSignal*>(&signal))
        return navigationIndexText(instruction->getMInstructionIndex()) + " after " +
               navigationIndexText(instruction->getMPreviousInstructionIndex());
    if (const auto* explore = dynamic_cast<const ZQRExploreRequestSignal*>(&signal)) {
        const ZQRCameraUpdate* update = explore->getMCameraUpdate().get();
        if (!update)
            return "?";
        std::string text = explore->getMAnimated() ? "animated [" : "at once [";
        for (const ZQRCameraTarget& target : update->getTargets()) {
            char latitude[16];
            const auto* position = std::get_if<ZQRPosition>(&target);
            std::snprintf(latitude, sizeof latitude, "%.1f", position ? position->getLatitude() : -1.0);
            text += (text.back() == '[' ? "" : " ") + std::string(latitude);
        }
        char paddings[64];
        std::snprintf(paddings, sizeof paddings, "] %g/%g/%g/%g", update->getPaddingTop(),
                      update->getPaddingBottom(), update->getPaddingLeft(), update->getPaddingRight());
        return text + paddings;
    }
    return {};
}

// Positions of the fake venue: geographic, told apart by their latitude.
QxEngine::QxPosition at(double latitude)
{
    return QxEngine::QxPosition(6.6, latitude, 0.0);
}

json navigationControllerElement()
{
    const json description = ZQRJson::initWithJsonFile(ZQRMapView::getBundle() + "/zqr_state_machine.json");
    for (const json& element : description.value("components", json::array()))
        if (element.value("id", "") == "navigationController")
            return element;
    return json::object();
}

} // namespace

// A map view of the controller alone over a venue layout of two floors (layers "f1" and "f2", no outside, so
// a position on any other layer cannot be placed) with their heights, loaded: the controller is idle.
class NavigationTimeline : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(navigationControllerElement().contains("handles"))
            << "the shipped description has no navigationController";
        mPositionUtils->setMVenueLayout(mLayout);
        mPositionUtils->setMQxPositionToolbox(&mToolbox);
        mPositionUtils->setMQxMapModule(&mMapModule);
        mController =
            std::dynamic_pointer_cast<ZQRNavigationController>(mMachine.getComponent("navigationController"));
        ASSERT_NE(mController, nullptr);
        post(std::make_shared<ZQRMapLoadedSignal>(nullptr));
        post(std::make_shared<ZQRPositionUtilsReadySignal>(mPositionUtils));
        EXPECT_EQ(mController->getMNavigationState(), ZQRNavigationController::eIdle);
    }
    void TearDown() override { platform::RunLoop::main().runUntilIdle(); }

    // Posts as a partner would and runs the loop until nothing is left to do now (no time passes).
    void post(std::shared_ptr<const ZQRSignal> signal)
    {
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::move(signal), &mView);
        platform::RunLoop::main().runUntilIdle();
    }
    // Lets the display's 1 ms timer fire.
    void tick() { platform::RunLoop::main().advance(std::chrono::milliseconds(1)); }

    QxEngine::QxRefPtr<ScriptedNavigation> navigation(std::string name,
                                                      const std::vector<ScriptedNavigation::Stretch>& stretches)
    {
        return QxEngine::QxRefPtr<ScriptedNavigation>(new ScriptedNavigation(std::move(name), stretches));
    }
    // Four instructions: two on f1, one on f2, one on a layer the venue does not know.
    QxEngine::QxRefPtr<ScriptedNavigation> fourSteps(std::string name)
    {
        return navigation(std::move(name), {{"f1", {at(46.1), at(46.2)}},
                                            {"f1", {at(46.3)}},
                                            {"f2", {at(46.4), at(46.5)}},
                                            {"nowhere", {at(46.6)}}});
    }
    void route(const QxEngine::QxRefPtr<ScriptedNavigation>& navigation)
    {
        post(std::make_shared<ZQRRouteRequestSignal>(
            std::make_shared<ZQRRouteRequest>(), nullptr,
            QxEngine::QxRefPtr<QxNavigationModule::QxINavigation>(navigation.get())));
    }
    void state(int64_t from, int64_t to) { post(std::make_shared<ZQRStateSignal>(from, to)); }
    // The instruction source's and the overlay's answers to a display request.
    void partnersAnswer()
    {
        post(std::make_shared<ZQRInstructionsGeneratedSignal>(std::vector<ZQRInstruction>{}));
        post(std::make_shared<ZQRNavigationOverlayGeneratedSignal>());
    }
    void request(uint64_t index) { post(std::make_shared<ZQRInstructionRequestSignal>(index)); }
    // The route state entered with the navigation, built and shown on instruction 0.
    void display(const QxEngine::QxRefPtr<ScriptedNavigation>& navigation)
    {
        route(navigation);
        state(5, 9);
        partnersAnswer();
        tick();
    }

    platform::VirtualClock mClock;
    ZQRMapView mView{ZQRMapView::WithoutLoad{}};
    ZQRStateMachine mMachine{&mView, machineDescription(json::array({navigationControllerElement()}))};
    SignalLog mLog{&mView, mscControllerSignals, describeNavigationSignal};
    std::shared_ptr<ZQRVenueLayout> mLayout = std::make_shared<ZQRVenueLayout>(
        json{{"buildings", {{"b1", {{"floors", {{"1", {{"layer", "f1"}}}, {"2", {{"layer", "f2"}}}}}}}}}},
        json::object());
    QxEngine::QxPositionToolbox mToolbox;
    FloorHeightsMapModule mMapModule;
    std::shared_ptr<ZQRPositionUtils> mPositionUtils = std::make_shared<ZQRPositionUtils>(nullptr, nullptr);
    std::shared_ptr<ZQRNavigationController> mController;
};

// The handshake: the route waits for the route state; the display request names it with instruction 0; the
// partners' answers alone do not make it ready within the turn, the 1 ms timer does. Ready, instruction 0
// comes with the overview (at once, instructions 0 and 1 that share f1); each later change moves the camera
// animated to the current instruction, and an instruction on a layer the venue lacks frames nothing.
TEST_F(NavigationTimeline, ADisplayBecomesReadyAndFramesEachInstruction)
{
    const auto walk = fourSteps("A");
    route(walk);
    EXPECT_EQ(mLog.take(), Strings{});
    EXPECT_NE(mController->getMRouteRequestSignalQueue(), nullptr);
    state(5, 9);
    EXPECT_EQ(mLog.take(), Strings{"NavigationDisplayRequest A 0"});
    EXPECT_EQ(mController->getMNavigationState(), ZQRNavigationController::eDisplayRequested);
    EXPECT_EQ(mController->getMRouteRequestSignalQueue(), nullptr);
    EXPECT_EQ(walk->mListeners.size(), 1u);

    partnersAnswer();
    EXPECT_EQ(mLog.take(), Strings{}) << "ready before the display's timer";
    tick();
    EXPECT_EQ(mLog.take(), (Strings{"NavigationDisplayReady", "InstructionRequest 0", "Instruction 0 after none",
                                    "ExploreRequest at once [46.1 46.2 46.3] 200/100/100/100"}));
    EXPECT_EQ(mController->getMNavigationState(), ZQRNavigationController::eDisplayed);

    request(2);
    request(3);
    EXPECT_EQ(mLog.take(), (Strings{"InstructionRequest 2", "Instruction 2 after 0",
                                    "ExploreRequest animated [46.4 46.5] 200/100/100/100", "InstructionRequest 3",
                                    "Instruction 3 after 2", "ExploreRequest animated [] 200/100/100/100"}));
    EXPECT_EQ(mController->getMCurrentInstructionIndex(), 3u);
}

// An instruction request changes nothing for the current index, for an index at or past the count (also one
// that a 32-bit cut would bring back into range), and without a navigation.
TEST_F(NavigationTimeline, InstructionRequestsOutsideTheNavigationChangeNothing)
{
    request(0);
    EXPECT_EQ(mLog.take(), Strings{"InstructionRequest 0"}) << "no navigation yet";

    display(fourSteps("A"));
    mLog.take();
    for (uint64_t index : {uint64_t(0), uint64_t(4), uint64_t(5), ZQRInstructionIndexNone, uint64_t(1) << 32,
                           (uint64_t(1) << 32) + 1}) {
        request(index);
        EXPECT_EQ(mLog.take(), Strings{"InstructionRequest " + navigationIndexText(index)}) << index;
        EXPECT_EQ(mController->getMCurrentInstructionIndex(), 0u) << index;
    }
}

// The tear-downs: a second route while the first is built waits, the first is destroyed when complete and
// the second displayed after the overlay's answer; the same when the state machine goes from 9 to 9 on a new
// route while one is shown (destroyed at once); leaving the route state while building destroys the display
// only once it is complete, and nothing follows. Two routes outside the route state: only the second shows.
TEST_F(NavigationTimeline, ANewerRouteOrLeavingTheRouteStateTearsTheDisplayDownFirst)
{
    const auto first = fourSteps("A");
    const auto second = fourSteps("B");

    route(first);
    state(5, 9);
    route(second);
    state(9, 9);
    EXPECT_EQ(mLog.take(), Strings{"NavigationDisplayRequest A 0"});
    partnersAnswer();
    tick();
    EXPECT_EQ(mLog.take(), Strings{"NavigationDestroyRequest"});
    EXPECT_EQ(mController->getMNavigationState(), ZQRNavigationController::eDestroyRequested);
    post(std::make_shared<ZQRNavigationOverlayDestroyedSignal>());
    EXPECT_EQ(mLog.take(), (Strings{"NavigationDestroyFinish", "NavigationDisplayRequest B 0"}));
    EXPECT_TRUE(first->mListeners.empty());
    EXPECT_EQ(second->mListeners.size(), 1u);
    partnersAnswer();
    tick();
    EXPECT_EQ(mLog.take(), (Strings{"NavigationDisplayReady", "InstructionRequest 0", "Instruction 0 after none",
                                    "ExploreRequest at once [46.1 46.2 46.3] 200/100/100/100"}));

    // Shown, then 9 to 9 with a third route.
    const auto third = fourSteps("C");
    route(third);
    state(9, 9);
    EXPECT_EQ(mLog.take(), Strings{"NavigationDestroyRequest"});
    post(std::make_shared<ZQRNavigationOverlayDestroyedSignal>());
    partnersAnswer();
    tick();
    EXPECT_EQ(mLog.take(), (Strings{"NavigationDestroyFinish", "NavigationDisplayRequest C 0",
                                    "NavigationDisplayReady", "InstructionRequest 0", "Instruction 0 after none",
                                    "ExploreRequest at once [46.1 46.2 46.3] 200/100/100/100"}));

    // Out of the route state, then a fourth route that leaves while it is built.
    state(9, 5);
    post(std::make_shared<ZQRNavigationOverlayDestroyedSignal>());
    EXPECT_EQ(mLog.take(), (Strings{"NavigationDestroyRequest", "NavigationDestroyFinish"}));
    EXPECT_TRUE(third->mListeners.empty());
    EXPECT_EQ(mController->getMQxNavigation(), nullptr);
    route(fourSteps("D"));
    state(5, 9);
    state(9, 5);
    EXPECT_EQ(mLog.take(), Strings{"NavigationDisplayRequest D 0"});
    partnersAnswer();
    tick();
    post(std::make_shared<ZQRNavigationOverlayDestroyedSignal>());
    EXPECT_EQ(mLog.take(), (Strings{"NavigationDestroyRequest", "NavigationDestroyFinish"}));
    EXPECT_EQ(mController->getMNavigationState(), ZQRNavigationController::eIdle);

    // Two routes while not in the route state.
    route(fourSteps("E"));
    route(fourSteps("F"));
    state(5, 9);
    EXPECT_EQ(mLog.take(), Strings{"NavigationDisplayRequest F 0"});
}

// The engine's instruction before the display is ready becomes current with the overview, and the ready
// signal then asks for no instruction 0. With a tracking mode other than 0 instructions change without camera
// moves; back in mode 0 the next change moves it again. A located user's position reaches the navigation
// only when it can be placed on a floor.
TEST_F(NavigationTimeline, TheEnginesInstructionChangesAndTrackingModes)
{
    const auto walk = fourSteps("A");
    route(walk);
    state(5, 9);
    mLog.take();
    walk->announceInstruction(3);
    EXPECT_EQ(mLog.take(), Strings{}) << "the listener acts inside the engine's call";
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(mLog.take(), (Strings{"InstructionRequest 3", "Instruction 3 after none",
                                    "ExploreRequest at once [46.1 46.2 46.3] 200/100/100/100"}));
    partnersAnswer();
    tick();
    EXPECT_EQ(mLog.take(), Strings{"NavigationDisplayReady"});

    post(std::make_shared<ZQRLocationTrackingModeStateSignal>(2));
    walk->announceInstruction(1);
    platform::RunLoop::main().runUntilIdle();
    post(std::make_shared<ZQRLocationTrackingModeStateSignal>(0));
    EXPECT_EQ(mLog.take(), (Strings{"InstructionRequest 1", "Instruction 1 after 3"}));
    EXPECT_EQ(mController->getLocationTrackingMode(), 0);
    request(2);
    EXPECT_EQ(mLog.take(), (Strings{"InstructionRequest 2", "Instruction 2 after 1",
                                    "ExploreRequest animated [46.4 46.5] 200/100/100/100"}));

    // A location reaches the navigation at the middle height of its floor, with 0 beside it; one without a
    // position, or on a floor the venue lacks, does not.
    const auto locate = [this](std::shared_ptr<const ZQRLocation> location) {
        post(std::make_shared<ZQRLocationDataSignal>(std::move(location)));
    };
    locate(std::make_shared<ZQRLocation>(
        ZQRPosition(46.2, 6.6, 0.0, ZQRSceneContext::initWithBuildingID("b1", "2")), 0.0, 5.0));
    locate(std::make_shared<ZQRLocation>(
        ZQRPosition(46.3, 6.6, 0.0, ZQRSceneContext::initWithBuildingID("b1", "9")), 0.0, 5.0));
    locate(std::make_shared<ZQRLocation>());
    locate(nullptr);
    ASSERT_EQ(walk->mFed.size(), 1u);
    EXPECT_EQ(walk->mFed[0].mXOrLongitude, 6.6);
    EXPECT_EQ(walk->mFed[0].mYOrLatitude, 46.2);
    EXPECT_EQ(walk->mFed[0].mZOrAltitude, 6.0);
    EXPECT_EQ(walk->mFedValues, std::vector<double>{0.0});
}

// A navigation without instructions still becomes ready (the partners answer with empty results); the
// request for instruction 0 changes nothing and no camera moves.
TEST_F(NavigationTimeline, ANavigationWithoutInstructionsIsShownWithoutCameraMove)
{
    display(navigation("empty", {}));
    EXPECT_EQ(mLog.take(),
              (Strings{"NavigationDisplayRequest empty 0", "NavigationDisplayReady", "InstructionRequest 0"}));
    EXPECT_EQ(mController->getMNavigationState(), ZQRNavigationController::eDisplayed);
    EXPECT_EQ(mController->getMCurrentInstructionIndex(), ZQRInstructionIndexNone);
}
