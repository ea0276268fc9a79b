// The compass without the engine: the data source's answers to requests, authorisation, taps and headings,
// with the device played by the test; the button's icon turning with the headings on the virtual clock.
#include "framework/ZQRMapView.h"
#include "platform/controls/Button.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/sensors/HeadingSource.h"
#include "platform/text/Localization.h"
#include "platform/views/Alert.h"
#include "platform/views/Window.h"
#include "sdk/compass/ZQRCompassDataSignal.h"
#include "sdk/compass/ZQRCompassDataSource.h"
#include "sdk/compass/ZQRCompassRequestSignal.h"
#include "sdk/compass/ZQRCompassStateSignal.h"
#include "sdk/compass/ZQRCompassView.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/interaction/ZQRMapTapGestureSignal.h"
#include "sdk/loading/ZQRCameraContextUpdateSignal.h"

#include "support/MachineDescription.h"
#include "support/SignalLog.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using nlohmann::json;
using platform::HeadingSource;
using platform::RunLoop;
using Strings = std::vector<std::string>;

namespace {

// The device side and the user, scripted: whether there is a compass, the authorisation, the answers to the
// alerts and requests (recorded as lines beside the signals).
class CompassDevice
{
public:
    // Everything set here is process-wide, so one device at a time may be alive. The hooks keep a
    // reference to lines, which therefore has to be declared before the device and outlive it.
    CompassDevice(bool available, int status, Strings& lines)
    {
        // The alert texts are localised; a fixed language keeps them comparable with the expected
        // lines below.
        platform::setPreferredLanguages({"en"});
        HeadingSource::setHeadingAvailable(available);
        HeadingSource::setAuthorizationStatus(status);
        HeadingSource::setAuthorizationPrompt([&lines] { lines.push_back("asked for authorisation"); });
        // The answer callback is ignored: an alert is recorded and stays unanswered. A button of
        // another style than the default is written with a question mark, so "[OK]" in an expected
        // line checks the style as well as the title.
        platform::setAlertPresenter([&lines](const platform::Alert& alert, const platform::AlertAnswer&) {
            std::string line = "alert \"" + alert.mTitle + "\" \"" + alert.mMessage + "\"";
            for (const platform::AlertAction& action : alert.mActions)
                line += " [" + action.mTitle + (action.mStyle == platform::AlertAction::eDefault ? "]" : "?]");
            lines.push_back(line);
        });
        // Whatever the setters above put on the loop runs now, before the test's own objects exist
        // to hear it.
        RunLoop::main().runUntilIdle();
    }
    // Puts the process-wide settings back for the next test, and drops the hooks before the list
    // they write to goes out of scope. Availability is reset too, since a test may switch it off
    // midway.
    ~CompassDevice()
    {
        platform::setAlertPresenter(nullptr);
        platform::setPreferredLanguages({});
        HeadingSource::setAuthorizationPrompt({});
        HeadingSource::setHeadingAvailable(true);
        HeadingSource::setAuthorizationStatus(HeadingSource::eNotDetermined);
        RunLoop::main().runUntilIdle();
    }
    // A copy would reset the device in its destructor while the first one is still in use.
    CompassDevice(const CompassDevice&) = delete;
    CompassDevice& operator=(const CompassDevice&) = delete;
};

// Builds one reading. A negative true heading stands for a missing one and a negative accuracy for
// an invalid reading; the default accuracy of 5 makes it valid.
platform::Heading heading(double trueHeading, double magneticHeading, double accuracy = 5.0)
{
    platform::Heading made;
    made.mTrueHeading = trueHeading;
    made.mMagneticHeading = magneticHeading;
    made.mHeadingAccuracy = accuracy;
    return made;
}

std::string describeCompass(const ZQRSignal& signal)
{
    if (const auto* state = dynamic_cast<const ZQRCompassStateSignal*>(&signal))
        return state->getMEnabled() ? "on" : "off";
    if (const auto* data = dynamic_cast<const ZQRCompassDataSignal*>(&signal)) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", data->getMDirection());
        return text;
    }
    return "";
}

// A machine with the data source as its one component. The id is the name the tests look it up by,
// and the two signals listed are those the scripts post to it.
json dataSourceMachine()
{
    return machineDescription(
        json::array({{{"class", "ZQRCompassDataSource"},
                      {"id", "compassDataSource"},
                      {"handles", {{{"signal", "CompassRequest"}}, {{"signal", "MapTapGesture"}}}}}}));
}

// The angle the button is turned by, in degrees (clockwise on screen).
double turnOf(const platform::View& view)
{
    // For a rotation the transform holds the cosine in a and the sine in b: a = 0, b = -1 gives
    // -90. The result lies between -180 and 180, so a turn of -330 reads as 30, and a half turn
    // may read with either sign.
    return std::atan2(view.getTransform().b, view.getTransform().a) * 180.0 / M_PI;
}

const std::string mscOff = "alert \"Location services are off\" \"\" [OK]";
const std::string mscDenied = "alert \"Location services are off\" \"Allow this application to use your location "
                              "in the system settings to use the compass.\" [OK]";

} // namespace

// Each case starts a data source on a device of its own and plays a script of requests, taps, the user's
// answers and headings; what is heard (state and data signals, alerts, authorisation requests, in order) and
// where the source ends are checked.
TEST(CompassDataSource, RequestsAuthorisationTapsAndHeadingsGiveTheAnnouncedStatesAndDirections)
{
    // One move of the script. mValue carries the switch of a request or the status of an
    // authorisation; mHeadings is filled for headings alone, and a tap needs neither.
    struct Step
    {
        enum Kind
        {
            eRequest,
            eAuthorize,
            eTap,
            eHeadings
        } mKind;
        double mValue = 0.0;
        std::vector<platform::Heading> mHeadings = {};
    };
    const auto request = [](bool on) { return Step{Step::eRequest, on ? 1.0 : 0.0}; };
    const auto authorize = [](int status) { return Step{Step::eAuthorize, double(status)}; };
    const Step tap{Step::eTap};
    const auto headings = [](std::vector<platform::Heading> burst) { return Step{Step::eHeadings, 0.0, burst}; };
    // mHeard is compared as a whole, so an extra line or a changed order fails too. mEnabled and
    // mWaiting are the source's state after the last step.
    struct Case
    {
        const char* mName;
        bool mAvailable;
        int mStatus;
        std::vector<Step> mSteps;
        Strings mHeard;
        bool mEnabled;
        bool mWaiting;
    };
    // In the headings case 30/40 comes while off and gives nothing; -1/90 has no true heading, so
    // 90; 12.5/20 gives 12.5; 200 has accuracy -1 and is dropped; 0/7 gives 0, because zero is a
    // valid true heading; 45 comes after switching off. Being refused while waiting differs from
    // being denied beforehand: the first keeps waiting for a later grant, the second shows the
    // alert and does not wait.
    const Case cases[] = {
        {"authorised: on once, a second request announces nothing",
         true,
         HeadingSource::eAuthorizedWhenInUse,
         {request(true), request(true)},
         {"CompassState on"},
         true,
         false},
        {"authorised always, on then off",
         true,
         HeadingSource::eAuthorizedAlways,
         {request(true), request(false), request(false)},
         {"CompassState on", "CompassState off"},
         false,
         false},
        {"not determined: asks, and the grant switches it on",
         true,
         HeadingSource::eNotDetermined,
         {request(true), authorize(HeadingSource::eAuthorizedWhenInUse)},
         {"asked for authorisation", "CompassState on"},
         true,
         false},
        {"not determined, refused: off and still waiting",
         true,
         HeadingSource::eNotDetermined,
         {request(true), authorize(HeadingSource::eDenied)},
         {"asked for authorisation"},
         false,
         true},
        {"refused, then granted in the settings: on",
         true,
         HeadingSource::eNotDetermined,
         {request(true), authorize(HeadingSource::eDenied), authorize(HeadingSource::eAuthorizedAlways)},
         {"asked for authorisation", "CompassState on"},
         true,
         false},
        {"a grant nobody waits for switches nothing on",
         true,
         HeadingSource::eDenied,
         {authorize(HeadingSource::eAuthorizedWhenInUse)},
         {},
         false,
         false},
        {"denied: the alert with its message, off",
         true,
         HeadingSource::eDenied,
         {request(true)},
         {mscDenied},
         false,
         false},
        {"restricted: the same", true, HeadingSource::eRestricted, {request(true)}, {mscDenied}, false, false},
        {"no compass: the alert without message, off",
         false,
         HeadingSource::eAuthorizedWhenInUse,
         {request(true)},
         {mscOff},
         false,
         false},
        {"a tap on the map switches it off; while off, nothing",
         true,
         HeadingSource::eAuthorizedWhenInUse,
         {request(true), tap, tap},
         {"CompassState on", "CompassState off"},
         false,
         false},
        {"headings: the true one, else the magnetic one; invalid ones dropped; none while off",
         true,
         HeadingSource::eAuthorizedWhenInUse,
         {headings({heading(30.0, 40.0)}), request(true), headings({heading(-1.0, 90.0)}),
          headings({heading(12.5, 20.0)}), headings({heading(200.0, 200.0, -1.0)}), headings({heading(0.0, 7.0)}),
          request(false), headings({heading(45.0, 45.0)})},
         {"CompassState on", "CompassData 90", "CompassData 12.5", "CompassData 0", "CompassState off"},
         false,
         false},
        {"a burst of headings before the loop idles is one datum, the newest",
         true,
         HeadingSource::eAuthorizedWhenInUse,
         {request(true), headings({heading(10.0, 10.0), heading(20.0, 20.0), heading(30.0, 30.0)})},
         {"CompassState on", "CompassData 30"},
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        platform::VirtualClock clock;
        Strings heard;
        // Declared before the machine and so destroyed after it: when the device resets the
        // authorisation, the case's data source is already gone and cannot react.
        CompassDevice device(c.mAvailable, c.mStatus, heard);
        // Nothing is loaded. The view is the common object that the machine, the log and the
        // posted signals are tied to.
        ZQRMapView view(ZQRMapView::WithoutLoad{});
        ZQRStateMachine machine(&view, dataSourceMachine());
        const auto source =
            std::dynamic_pointer_cast<ZQRCompassDataSource>(machine.getComponent("compassDataSource"));
        ASSERT_NE(source, nullptr);
        SignalLog log(&view, {"CompassState", "CompassData"}, describeCompass);
        // Lines of both kinds in the order they came.
        const auto collect = [&] {
            // Signals are posted asynchronously, so the loop has to run before the log is read.
            // Alerts and authorisation requests go straight into heard, ahead of the signals of
            // the same step; collecting after each step keeps the order between steps.
            RunLoop::main().runUntilIdle();
            for (const std::string& line : log.take())
                heard.push_back(line);
        };
        for (const Step& step : c.mSteps) {
            switch (step.mKind) {
            case Step::eRequest:
                ZQRNotificationCenter::postAsyncNotificationWithSignal(
                    std::make_shared<ZQRCompassRequestSignal>(step.mValue != 0.0), &view);
                break;
            case Step::eAuthorize:
                // Plays the user's answer to the prompt as well as a later change in the settings;
                // the source has to notice it without a new request.
                HeadingSource::setAuthorizationStatus(int(step.mValue));
                break;
            case Step::eTap:
                // The loop runs between steps, so two taps in a script reach the source as two
                // signals and are not merged into one.
                ZQRNotificationCenter::enqueueCoalescingNotificationWithSignal(
                    std::make_shared<ZQRMapTapGestureSignal>(std::nullopt), &view);
                break;
            case Step::eHeadings:
                // The loop does not run between the headings of one step. That makes 10, 20, 30 a
                // burst with the single datum 30; given as three steps they would be heard
                // separately.
                for (const platform::Heading& one : step.mHeadings)
                    HeadingSource::deliverHeading(one);
                break;
            }
            collect();
        }
        EXPECT_EQ(heard, c.mHeard);
        EXPECT_EQ(source->getMIsEnabled(), c.mEnabled);
        EXPECT_EQ(source->getMWaitingUserAuthorisation(), c.mWaiting);
        // The heading source must run exactly while the compass is on. After a refusal the data
        // source is still waiting, yet no headings may be requested.
        EXPECT_EQ(source->getMLocationManager().isUpdatingHeading(), c.mEnabled);
    }
}

// The heading source is set up for a compass, not for positions, and left running by nobody: a source
// destroyed while on hears no more headings.
TEST(CompassDataSource, TheHeadingSourceIsSetUpAtConstructionAndStoppedAtDestruction)
{
    platform::VirtualClock clock;
    Strings heard;
    CompassDevice device(true, HeadingSource::eAuthorizedWhenInUse, heard);
    ZQRMapView view(ZQRMapView::WithoutLoad{});
    // Made before the machine here, so that it is still listening when the machine is destroyed.
    SignalLog log(&view, {"CompassState", "CompassData"}, describeCompass);
    // Held by pointer so that the test can destroy it halfway through.
    auto machine = std::make_unique<ZQRStateMachine>(&view, dataSourceMachine());
    std::shared_ptr<ZQRCompassDataSource> source =
        std::dynamic_pointer_cast<ZQRCompassDataSource>(machine->getComponent("compassDataSource"));
    ASSERT_NE(source, nullptr);
    // Refers into the data source, so it must not be used after the source is released below.
    const HeadingSource& manager = source->getMLocationManager();
    EXPECT_EQ(manager.getDistanceFilter(), 1.0);
    EXPECT_EQ(manager.getDesiredAccuracy(), HeadingSource::mscAccuracyThreeKilometers);
    EXPECT_EQ(manager.getHeadingFilter(), 5.0);
    EXPECT_FALSE(manager.isUpdatingHeading());
    // The delegate's method takes a changeable source while the getter gives a const one, hence
    // the cast. The answer false keeps the system's calibration display away.
    EXPECT_FALSE(manager.getDelegate()->shouldDisplayHeadingCalibration(const_cast<HeadingSource&>(manager)));

    // Called directly, without a request signal, and the state is still announced. The heading
    // follows before the loop runs, so it is heard only if the source is on as soon as the call
    // returns.
    source->setCompassDataSource(true);
    HeadingSource::deliverHeading(heading(-1.0, 90.0));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(log.take(), (Strings{"CompassState on", "CompassData 90"}));

    // The source is on and accepts this heading, but the loop has not run when the source goes.
    // The datum still due must be lost with it, and the destruction itself must announce no "off".
    HeadingSource::deliverHeading(heading(120.0, 120.0));
    // The test's pointer and the machine both hold the source; it is destroyed once both have let
    // go.
    source.reset();
    machine.reset();
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(log.take().empty());
}

// The button, placed in a window: its icon turns by minus the heading, linearly over a tenth of a second of
// the virtual clock, from wherever it stands; a tap asks for the opposite of the announced state (not of
// the last tap); without a compass it cannot be tapped.
TEST(CompassView, TheIconTurnsAgainstTheHeadingAndATapAsksForTheOppositeState)
{
    platform::VirtualClock clock;
    // The device needs a list to write to; this test does not look at it.
    Strings unused;
    CompassDevice device(true, HeadingSource::eAuthorizedWhenInUse, unused);
    ZQRMapView view(ZQRMapView::WithoutLoad{});
    ZQRStateMachine machine(&view, machineDescription(json::array({{{"class", "ZQRCompassView"},
                                                                    {"id", "compassView"},
                                                                    {"handles",
                                                                     {{{"signal", "CompassState"}},
                                                                      {{"signal", "CompassData"}},
                                                                      {{"signal", "CameraContextUpdate"}}}}}})));
    const auto compass = std::dynamic_pointer_cast<ZQRCompassView>(machine.getComponent("compassView"));
    ASSERT_NE(compass, nullptr);
    platform::Window window(platform::Rect{{0, 0}, {320, 480}});
    compass->addView(&window, {});
    // The button gets its frame from the layout, and both the frame check and the touches below
    // depend on it.
    window.layoutIfNeeded();
    const platform::Button& button = *compass->getMCompassButton();
    EXPECT_EQ(button.getFrame(), (platform::Rect{{0, 0}, {44, 44}}));
    EXPECT_TRUE(button.isEnabled());

    // Runs the loop without moving the clock, so a turn started by the signal is still at its
    // beginning when this returns.
    const auto post = [&](std::shared_ptr<const ZQRSignal> signal) {
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::move(signal), &view);
        RunLoop::main().runUntilIdle();
    };
    const auto advance = [](double seconds) {
        RunLoop::main().advance(
            std::chrono::duration_cast<RunLoop::Clock::duration>(std::chrono::duration<double>(seconds)));
        RunLoop::main().runUntilIdle();
    };
    // The columns are the heading, then the icon's angle at the start, after 0.05 s and after 0.1
    // s. Each row starts where the last one ended, so their order matters. Heading 330 asks for
    // -330, the same as 30: from -30 the icon goes the short way, 60 degrees through 0, and not
    // 300 degrees backwards.
    const struct
    {
        double mHeading;
        double mFrom;
        double mHalfway;
        double mTo;
    } turns[] = {{90.0, 0.0, -45.0, -90.0}, {30.0, -90.0, -60.0, -30.0}, {330.0, -30.0, 0.0, 30.0}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.mHeading);
        post(std::make_shared<ZQRCompassDataSignal>(turn.mHeading));
        // The display link's ticks fall a hair before the halfway time and the end.
        EXPECT_NEAR(turnOf(button), turn.mFrom, 0.01);
        advance(0.05);
        EXPECT_NEAR(turnOf(button), turn.mHalfway, 0.01);
        advance(0.05);
        EXPECT_NEAR(turnOf(button), turn.mTo, 0.01);
    }
    // The same heading again does not start the turn anew.
    post(std::make_shared<ZQRCompassDataSignal>(180.0));
    // From 30 the short way to the half turn is 150 degrees upwards, so halfway the icon stands at
    // 30 + 75 = 105.
    advance(0.05);
    EXPECT_NEAR(std::fabs(turnOf(button)), 105.0, 0.01);
    post(std::make_shared<ZQRCompassDataSignal>(180.0));
    // The first turn ends after this second 0.05 s. Had the repeated heading started a new turn of
    // 0.1 s from 105, the icon would only be at 142.5 now.
    advance(0.05);
    // The absolute value is taken because a half turn may read as 180 or -180.
    EXPECT_NEAR(std::fabs(turnOf(button)), 180.0, 0.01);
    // Without a camera manager a camera move leaves the icon where it is.
    post(std::make_shared<ZQRCameraContextUpdateSignal>());
    // Twice the length of a turn, so a turn wrongly started by the camera signal would be over and
    // visible.
    advance(0.2);
    EXPECT_NEAR(std::fabs(turnOf(button)), 180.0, 0.01);

    // The cast needs no check, since the log listens to CompassRequest alone.
    SignalLog requests(&view, {"CompassRequest"}, [](const ZQRSignal& signal) {
        return static_cast<const ZQRCompassRequestSignal&>(signal).getMEnable() ? "on" : "off";
    });
    // Touches are given in window coordinates, so the button's bounds are converted first. The
    // loop then runs to bring the request to the log.
    const auto tapButton = [&] {
        const platform::Rect frame = button.convertRectToView(button.getBounds(), &window);
        const platform::Point centre{frame.origin.x + frame.size.width / 2,
                                     frame.origin.y + frame.size.height / 2};
        window.sendTouch(platform::Window::TouchPhase::eBegan, centre);
        window.sendTouch(platform::Window::TouchPhase::eEnded, centre);
        RunLoop::main().runUntilIdle();
    };
    // No data source answers here, so after the first tap the announced state is still off and the
    // second tap asks for "on" again. Once the state signal says on, the third asks for "off".
    tapButton();
    tapButton();
    post(std::make_shared<ZQRCompassStateSignal>(true));
    tapButton();
    EXPECT_EQ(requests.take(), (Strings{"CompassRequest on", "CompassRequest on", "CompassRequest off"}));
    // Still on after the tap that asked for "off": the request alone does not change the button's
    // state, an announcement does.
    EXPECT_TRUE(compass->getMIsCompassEnabled());

    // A finger lifted after the component has gone (the window keeps the button it went down on) asks for
    // nothing.
    auto gone = std::make_unique<ZQRStateMachine>(
        &view, machineDescription(json::array({{{"class", "ZQRCompassView"}, {"id", "compassView"}}})));
    auto goneCompass = std::dynamic_pointer_cast<ZQRCompassView>(gone->getComponent("compassView"));
    ASSERT_NE(goneCompass, nullptr);
    // The new button lies over the first one in the window's corner, 44 by 44, so its middle is at
    // 22, 22. The first component is still alive, and a tap reaching it instead would show up in
    // the log.
    goneCompass->addView(&window, {});
    window.layoutIfNeeded();
    window.sendTouch(platform::Window::TouchPhase::eBegan, {22.0, 22.0});
    // Both holders let go between finger down and finger up, so the component is gone when the
    // touch ends.
    goneCompass.reset();
    gone.reset();
    window.sendTouch(platform::Window::TouchPhase::eEnded, {22.0, 22.0});
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(requests.take().empty());

    // Switched off before the next component is made; the first one was made with a compass
    // present and its button was enabled. The device's destructor switches it on again.
    HeadingSource::setHeadingAvailable(false);
    ZQRStateMachine withoutCompass(
        &view, machineDescription(json::array({{{"class", "ZQRCompassView"}, {"id", "compassView"}}})));
    const auto disabled = std::dynamic_pointer_cast<ZQRCompassView>(withoutCompass.getComponent("compassView"));
    ASSERT_NE(disabled, nullptr);
    EXPECT_FALSE(disabled->getMCompassButton()->isEnabled());
}
