// The map's touches without the engine: which touches become taps and drags, that the engine view still
// hears them, and where the recogniser is attached; the map interface's explore requests; the device
// orientation signal.
#include "camera/ZQRCameraUpdate.h"
#include "camera/ZQRSceneUpdate.h"
#include "framework/ZQRAnimationCallback.h"
#include "framework/ZQRMapView.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/views/Window.h"
#include "sdk/camera/ZQRExploreRequestSignal.h"
#include "sdk/cameracontrol/ZQRMapDragGestureSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/interaction/ZQRDeviceOrientationDispatcher.h"
#include "sdk/interaction/ZQRDeviceOrientationSignal.h"
#include "sdk/interaction/ZQRMapInteractionDispatcher.h"
#include "sdk/interaction/ZQRMapTapGestureSignal.h"
#include "sdk/interaction/ZQRTouchGestureRecognizer.h"
#include "sdk/loading/ZQREAGLView.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"

#include "support/AppFolders.h"
#include "support/MachineDescription.h"
#include "support/SignalLog.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using nlohmann::json;
using platform::RunLoop;
using Phase = platform::Window::TouchPhase;
using Strings = std::vector<std::string>;

namespace {

// The description of the dispatcher component, with the signals it is to be given. The tap test
// posts MapLoaded but no PositionUtilsReady, which is why the gestures it expects carry no
// position.
json dispatcherElement()
{
    return {{"class", "ZQRMapInteractionDispatcher"},
            {"id", "mapInteractionDispatcher"},
            {"handles",
             {{{"signal", "MapLoaded"}},
              {{"signal", "ParametersLoaded"}},
              {{"signal", "Explore"}},
              {{"signal", "PositionUtilsReady"}},
              {{"signal", "PlaceDataLoaded"}}}}};
}

// An engine view that notes the touches it hears instead of handing them to an engine.
class NotingEngineView : public ZQREAGLView
{
public:
    // The log is held by reference, so the vector must outlive the view.
    NotingEngineView(const platform::Rect& frame, Strings& log) : ZQREAGLView(frame), mLog(log) {}
    // None of these overrides calls the base class, so a touch ends here and no engine is needed.
    void touchesBegan(const platform::TouchList&) override { mLog.push_back("engine view began"); }
    void touchesMoved(const platform::TouchList&) override { mLog.push_back("engine view moved"); }
    void touchesEnded(const platform::TouchList&) override { mLog.push_back("engine view ended"); }
    void touchesCancelled(const platform::TouchList&) override { mLog.push_back("engine view cancelled"); }

private:
    Strings& mLog;
};

// Describes a tap or a drag by its position. The pointer refers to a member of the signal and is
// used before the signal can go. A signal of another type and a gesture without a position both
// give "none".
std::string describeGesture(const ZQRSignal& signal)
{
    const std::optional<ZQRPosition>* position = nullptr;
    if (const auto* tap = dynamic_cast<const ZQRMapTapGestureSignal*>(&signal))
        position = &tap->getMPosition();
    if (const auto* drag = dynamic_cast<const ZQRMapDragGestureSignal*>(&signal))
        position = &drag->getMPosition();
    return position && *position ? (*position)->description() : "none";
}

} // namespace

// A finger on the engine view gives a tap when it goes down and drags while it moves, coalesced until the
// main loop idles; the engine view hears every touch all the same. A finger on a control over the map gives
// nothing.
TEST(MapInteraction, FingersOnTheEngineViewGiveTapsAndDragsAndStillReachIt)
{
    platform::VirtualClock clock;
    ZQRMapView mapView(ZQRMapView::WithoutLoad{});
    auto machine =
        std::make_unique<ZQRStateMachine>(&mapView, machineDescription(json::array({dispatcherElement()})));
    Strings touches;
    platform::Window window(platform::Rect{{0, 0}, {320, 480}});
    auto engineView = std::make_shared<NotingEngineView>(platform::Rect{{0, 0}, {320, 480}}, touches);
    // The control is added after the engine view and so lies over its top left corner. A touch at
    // (50, 20) falls inside its 100 by 50 frame and goes to the control, while one at (200, 300)
    // goes to the engine view.
    auto control = std::make_shared<platform::View>(platform::Rect{{0, 0}, {100, 50}});
    window.addSubview(engineView);
    window.addSubview(control);
    SignalLog log(&mapView, {"MapTapGesture", "MapDragGesture"}, describeGesture);

    // Before the map is loaded the recogniser is nowhere.
    window.sendTouch(Phase::eBegan, {200, 300});
    window.sendTouch(Phase::eEnded, {200, 300});
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(log.take().empty());
    // The engine view heard these touches even without a recogniser, so its notes are dropped
    // before the cases are compared.
    touches.clear();

    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRMapLoadedSignal>(engineView),
                                                           &mapView);
    // The signal is posted asynchronously, so the recogniser is not attached until the loop has
    // run.
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(engineView->getGestureRecognizers().size(), 1u);

    // Each case lists the touches sent, the signals expected once the loop is idle, and what the
    // engine view itself must hear.
    const struct
    {
        const char* mName;
        std::vector<std::pair<Phase, platform::Point>> mTouches;
        Strings mSignals;
        Strings mEngineViewHeard;
    } cases[] = {
        {"a tap",
         {{Phase::eBegan, {200, 300}}, {Phase::eEnded, {200, 300}}},
         {"MapTapGesture none"},
         {"engine view began", "engine view ended"}},
        {"a drag: its moves come to one drag, after the tap",
         {{Phase::eBegan, {200, 300}},
          {Phase::eMoved, {210, 300}},
          {Phase::eMoved, {220, 300}},
          {Phase::eEnded, {220, 300}}},
         {"MapTapGesture none", "MapDragGesture none"},
         {"engine view began", "engine view moved", "engine view moved", "engine view ended"}},
        {"a cancelled touch",
         {{Phase::eBegan, {200, 300}}, {Phase::eCancelled, {200, 300}}},
         {"MapTapGesture none"},
         {"engine view began", "engine view cancelled"}},
        {"a finger on a control over the map",
         {{Phase::eBegan, {50, 20}}, {Phase::eMoved, {60, 20}}, {Phase::eEnded, {60, 20}}},
         {},
         {}},
    };
    for (const auto& c : cases) {
        // All touches of a case are sent before the loop runs, and this is what lets moves
        // coalesce. In the drag case the moves to (210, 300) and (220, 300) give one
        // MapDragGesture, yet the engine view notes two moves.
        for (const auto& [phase, point] : c.mTouches)
            window.sendTouch(phase, point);
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(log.take(), c.mSignals) << c.mName;
        EXPECT_EQ(touches, c.mEngineViewHeard) << c.mName;
        // The vector is shared by all cases, so what is left in it would show up in the next
        // comparison.
        touches.clear();
    }

    // A second engine view (the configuration loaded again) takes the recogniser; the dispatcher's end
    // takes it off.
    auto next = std::make_shared<NotingEngineView>(platform::Rect{{0, 0}, {320, 480}}, touches);
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRMapLoadedSignal>(next), &mapView);
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(engineView->getGestureRecognizers().empty());
    // The recogniser has moved rather than been added a second time: the old view has none and the
    // new one has exactly one.
    ASSERT_EQ(next->getGestureRecognizers().size(), 1u);
    // The new view has the same frame as the old and is added last, so it lies on top and gets the
    // touch at (200, 300).
    window.addSubview(next);
    // The finger goes down and is not lifted yet. The tap is told from this alone, and the touch
    // is still under way when the machine is destroyed below.
    window.sendTouch(Phase::eBegan, {200, 300});
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(log.take(), Strings{"MapTapGesture none"});
    // The test holds no pointer to the dispatcher, so destroying the machine ends it too.
    machine.reset();
    EXPECT_TRUE(next->getGestureRecognizers().empty());
    // The touch under way outlives the dispatcher without calling into it.
    window.sendTouch(Phase::eMoved, {210, 300});
    window.sendTouch(Phase::eEnded, {210, 300});
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(log.take().empty());
}

// Camera requests carry the API move reason, scene requests the internal one; each is handled before the
// host's call returns. setFocusOnMap asks for the map later.
TEST(MapInterface, EveryCameraAndSceneCallBecomesAnExploreRequestAtOnce)
{
    platform::VirtualClock clock;
    AppFolders folders;
    // Unlike the other tests, this one uses the constructor that gives the view its own state
    // machine, so the requests pass through the view's real set-up.
    ZQRMapView view(platform::Rect{{0, 0}, {320, 480}});
    ASSERT_NE(view.getMStateMachine(), nullptr);
    // The contents of the update do not matter here. The log recognises the camera, the scene and
    // the callback by comparing pointers.
    const auto camera = ZQRCameraUpdate::cameraUpdateWithBuilderBlock({});
    const auto scene = ZQRSceneUpdate::sceneUpdateForViewMode(ZQRViewMode::eFloor);
    const auto callback = std::make_shared<ZQRAnimationCallback>();
    // Turns a request into one line that shows every argument. A signal that is not an explore
    // request gives an empty description, so MapRequest is expected below as its bare name.
    SignalLog log(&view, {"ExploreRequest", "MapRequest"}, [&](const ZQRSignal& signal) -> std::string {
        const auto* request = dynamic_cast<const ZQRExploreRequestSignal*>(&signal);
        if (!request)
            return "";
        // A scene request must have no camera update as well as the right scene update. Any other
        // mixture is written as "?" and matches no expected line.
        const std::string what = request->getMCameraUpdate() == camera                                 ? "camera"
                                 : !request->getMCameraUpdate() && request->getMSceneUpdate() == scene ? "scene"
                                                                                                       : "?";
        // std::to_string writes a float with six decimals, so 2.5f appears as 2.500000. The move
        // reason is written as its number: 1 for the camera calls and 0 for the scene calls.
        return what + (request->getMAnimated() ? " animated " : " at once ") +
               std::to_string(request->getMAnimationDuration()) +
               (request->getMAnimationCallback() == callback ? " with the callback"
                : request->getMAnimationCallback()           ? " ?"
                                                             : "") +
               " reason " + std::to_string(static_cast<int>(request->getMCameraMoveReason()));
    });

    // The animated flag is told apart from the duration: animateCamera with a duration of 0.0f
    // must read the same as animateCamera without one, and not turn into "at once".
    const struct
    {
        const char* mName;
        std::function<void()> mCall;
        std::string mRequest;
    } cases[] = {
        {"updateCamera", [&] { view.updateCamera(camera); }, "ExploreRequest camera at once 0.000000 reason 1"},
        {"animateCamera", [&] { view.animateCamera(camera); }, "ExploreRequest camera animated 0.000000 reason 1"},
        {"animateCamera:duration:callback:", [&] { view.animateCamera(camera, 2.5f, callback); },
         "ExploreRequest camera animated 2.500000 with the callback reason 1"},
        {"a zero duration is still animated", [&] { view.animateCamera(camera, 0.0f, nullptr); },
         "ExploreRequest camera animated 0.000000 reason 1"},
        {"updateScene", [&] { view.updateScene(scene); }, "ExploreRequest scene at once 0.000000 reason 0"},
        {"animateScene", [&] { view.animateScene(scene); }, "ExploreRequest scene animated 0.000000 reason 0"},
    };
    for (const auto& c : cases) {
        c.mCall();
        // The loop is deliberately not run between the call and this check. A request that was
        // merely queued would leave the log empty and fail here.
        EXPECT_EQ(log.take(), Strings{c.mRequest}) << c.mName;
    }

    view.setFocusOnMap();
    // The opposite of the calls above: nothing is told until the loop runs.
    EXPECT_TRUE(log.take().empty());
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(log.take(), Strings{"MapRequest"});
}

// Only a new upright orientation is told: face up and down keep the last upright one, so turning the
// device face up and back tells nothing.
TEST(DeviceOrientationDispatch, OnlyANewUprightOrientationIsSignalled)
{
    platform::VirtualClock clock;
    platform::Device& device = platform::Device::currentDevice();
    // The device is shared by the whole process, so its orientation is set before the dispatcher
    // exists. The steps below count on starting from portrait.
    device.setOrientation(platform::Device::ePortrait);
    ZQRMapView view(ZQRMapView::WithoutLoad{});
    auto machine = std::make_unique<ZQRStateMachine>(
        &view, machineDescription(json::array(
                   {{{"class", "ZQRDeviceOrientationDispatcher"}, {"id", "deviceOrientationDispatcher"}}})));
    // Creating the dispatcher is enough to switch the device's notifications on.
    EXPECT_TRUE(device.isGeneratingDeviceOrientationNotifications());
    SignalLog log(&view, {"DeviceOrientation"}, [](const ZQRSignal& signal) -> std::string {
        const auto* s = dynamic_cast<const ZQRDeviceOrientationSignal*>(&signal);
        return s ? s->getMNotification().mName : "?";
    });

    // The order of the steps matters, since each is judged against the last orientation that was
    // told. Landscape left differs from portrait and is told; after face up, landscape left is
    // still the last one told, so it is silent. Portrait after face down is told because it
    // differs from landscape left. Unknown is told as well, unlike face up and face down.
    const struct
    {
        int mOrientation;
        bool mSignalled;
    } steps[] = {
        {platform::Device::eLandscapeLeft, true},  {platform::Device::eFaceUp, false},
        {platform::Device::eLandscapeLeft, false}, {platform::Device::eFaceDown, false},
        {platform::Device::ePortrait, true},       {platform::Device::eUnknown, true},
        {platform::Device::eLandscapeRight, true},
    };
    for (const auto& step : steps) {
        device.setOrientation(step.mOrientation);
        // The loop runs after each step, so a signal is matched to the orientation that caused it
        // and not to a later one.
        RunLoop::main().runUntilIdle();
        // The signal passes on the device's own notification, and its name is what the log shows
        // after the signal's name.
        EXPECT_EQ(log.take(), step.mSignalled ? Strings{std::string("DeviceOrientation ") +
                                                        platform::Device::mscOrientationDidChangeNotification}
                                              : Strings{})
            << step.mOrientation;
    }

    // Gone, it stops the notifications it asked for.
    machine.reset();
    EXPECT_FALSE(device.isGeneratingDeviceOrientationNotifications());
    // The last step left the device in landscape right, so portrait would be a new upright
    // orientation. Silence here therefore comes from the dispatcher being gone, not from an
    // unchanged orientation.
    device.setOrientation(platform::Device::ePortrait);
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(log.take().empty());
}
