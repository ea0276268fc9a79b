// Gesture recognisers see a touch before the view it hit, in their states, unless their delegate refuses
// it; the touches reach the view too unless a recogniser that cancels them has recognised its gesture. The
// device's orientation and its notification.
#include "platform/gestures/GestureRecognizer.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using platform::GestureRecognizer;
using platform::Point;
using platform::Rect;
using platform::Touch;
using platform::TouchList;
using platform::View;
using platform::Window;
using Phase = Window::TouchPhase;
using Strings = std::vector<std::string>;

namespace {

std::string coordinates(const Point& p)
{
    return std::to_string(int(std::lround(p.x))) + "," + std::to_string(int(std::lround(p.y)));
}

// Logs its touch phases under its name.
class LoggingView : public View
{
public:
    LoggingView(const Rect& frame, std::string name, Strings& log) : View(frame), mName(std::move(name)), mLog(log)
    {}
    void touchesBegan(const TouchList& t) override { mLog.push_back(mName + " began " + coordinates(t[0])); }
    void touchesMoved(const TouchList& t) override { mLog.push_back(mName + " moved " + coordinates(t[0])); }
    void touchesEnded(const TouchList& t) override { mLog.push_back(mName + " ended " + coordinates(t[0])); }
    void touchesCancelled(const TouchList& t) override
    {
        mLog.push_back(mName + " cancelled " + coordinates(t[0]));
    }

private:
    std::string mName;
    Strings& mLog;
};

// Begins on the first touch, ends when it lifts, as a press does; logs the phases it sees with the touch's
// location in its own view.
class PressRecognizer : public GestureRecognizer
{
public:
    PressRecognizer(std::string name, Strings& log) : mName(std::move(name)), mLog(log) {}
    void touchesBegan(const std::vector<Touch>& t) override
    {
        note("sees began", t);
        setState(State::eBegan);
    }
    void touchesMoved(const std::vector<Touch>& t) override
    {
        note("sees moved", t);
        GestureRecognizer::touchesMoved(t);
    }
    void touchesEnded(const std::vector<Touch>& t) override
    {
        note("sees ended", t);
        setState(State::eEnded);
    }
    void touchesCancelled(const std::vector<Touch>& t) override
    {
        note("sees cancelled", t);
        setState(State::eCancelled);
    }

private:
    void note(const char* what, const std::vector<Touch>& t)
    {
        mLog.push_back(mName + " " + what + " " + coordinates(t[0].locationInView(getView())));
    }
    std::string mName;
    Strings& mLog;
};

const char* stateName(GestureRecognizer::State state)
{
    switch (state) {
    case GestureRecognizer::State::ePossible:
        return "possible";
    case GestureRecognizer::State::eBegan:
        return "began";
    case GestureRecognizer::State::eChanged:
        return "changed";
    case GestureRecognizer::State::eEnded:
        return "ended";
    case GestureRecognizer::State::eCancelled:
        return "cancelled";
    case GestureRecognizer::State::eFailed:
        return "failed";
    }
    return "?";
}

class Delegate : public platform::GestureRecognizerDelegate
{
public:
    std::function<bool(const Touch&)> mAccept;
    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch& touch) override
    {
        return mAccept(touch);
    }
};

} // namespace

// The recogniser of an ancestor sees the touch before the hit view does, in the ancestor's coordinates; its
// action hears each reported state; moves of a begun gesture are changes; after the touch it waits again.
TEST(GestureRecognizers, SeeEachPhaseBeforeTheViewAndReportTheirStates)
{
    Window window(Rect{{0, 0}, {320, 480}});
    Strings log;
    auto parent = std::make_shared<LoggingView>(Rect{{100, 100}, {200, 200}}, "parent", log);
    auto child = std::make_shared<LoggingView>(Rect{{50, 50}, {100, 100}}, "child", log);
    parent->addSubview(child);
    window.addSubview(parent);
    auto press = std::make_shared<PressRecognizer>("press", log);
    press->setCancelsTouchesInView(false);
    int owner = 0;
    press->addTarget(
        &owner, [&](GestureRecognizer& r) { log.push_back(std::string("action ") + stateName(r.getState())); });
    parent->addGestureRecognizer(press);
    EXPECT_EQ(press->getView(), parent.get());

    window.sendTouch(Phase::eBegan, {160, 170});
    window.sendTouch(Phase::eMoved, {170, 170});
    window.sendTouch(Phase::eMoved, {180, 170});
    window.sendTouch(Phase::eEnded, {180, 170});
    EXPECT_EQ(log,
              (Strings{"press sees began 60,70", "action began", "child began 10,20", "press sees moved 70,70",
                       "action changed", "child moved 20,20", "press sees moved 80,70", "action changed",
                       "child moved 30,20", "press sees ended 80,70", "action ended", "child ended 30,20"}));
    EXPECT_EQ(press->getState(), GestureRecognizer::State::ePossible);

    // A touch beside the recogniser's view does not reach it; a removed target hears nothing more.
    log.clear();
    window.sendTouch(Phase::eBegan, {10, 10});
    window.sendTouch(Phase::eEnded, {10, 10});
    press->removeTarget(&owner);
    window.sendTouch(Phase::eBegan, {160, 170});
    window.sendTouch(Phase::eEnded, {160, 170});
    EXPECT_EQ(log, (Strings{"press sees began 60,70", "child began 10,20", "press sees ended 60,70",
                            "child ended 10,20"}));

    // Detached, it sees nothing and knows no view.
    log.clear();
    parent->removeGestureRecognizer(press.get());
    EXPECT_EQ(press->getView(), nullptr);
    EXPECT_TRUE(parent->getGestureRecognizers().empty());
    window.sendTouch(Phase::eBegan, {160, 170});
    window.sendTouch(Phase::eEnded, {160, 170});
    EXPECT_EQ(log, (Strings{"child began 10,20", "child ended 10,20"}));
}

// What the view hears once a recogniser has its gesture, and whether a delegate lets the recogniser have
// the touch at all (asked once, when the touch goes down, with the hit view and its location).
TEST(GestureRecognizers, CancelTheViewsTouchOnlyWhenAskedAndOnlyWhenTheDelegateLetsThemHaveIt)
{
    struct Case
    {
        const char* mName;
        bool mCancelsTouches;
        bool mDelegateAccepts;
        Strings mExpected;
    };
    const Case cases[] = {
        {"touches pass to the view",
         false,
         true,
         {"press sees began 40,40", "view began 40,40", "press sees moved 50,40", "view moved 50,40",
          "press sees ended 50,40", "view ended 50,40"}},
        {"the gesture takes the touch from the view",
         true,
         true,
         {"press sees began 40,40", "view cancelled 40,40", "press sees moved 50,40", "press sees ended 50,40"}},
        {"a refused touch is the view's alone",
         true,
         false,
         {"asked view 40,40", "view began 40,40", "view moved 50,40", "view ended 50,40"}},
    };
    for (const Case& c : cases) {
        Window window(Rect{{0, 0}, {320, 480}});
        Strings log;
        auto view = std::make_shared<LoggingView>(Rect{{10, 10}, {100, 100}}, "view", log);
        window.addSubview(view);
        auto press = std::make_shared<PressRecognizer>("press", log);
        press->setCancelsTouchesInView(c.mCancelsTouches);
        Delegate delegate;
        delegate.mAccept = [&](const Touch& touch) {
            if (!c.mDelegateAccepts)
                log.push_back(std::string("asked ") + (touch.getView() == view.get() ? "view " : "? ") +
                              coordinates(touch.locationInView(view.get())));
            return c.mDelegateAccepts;
        };
        press->setDelegate(&delegate);
        view->addGestureRecognizer(press);
        window.sendTouch(Phase::eBegan, {50, 50});
        window.sendTouch(Phase::eMoved, {60, 50});
        window.sendTouch(Phase::eEnded, {60, 50});
        EXPECT_EQ(log, c.mExpected) << c.mName;
        // The next touch starts afresh: the view hears it again.
        log.clear();
        press->setCancelsTouchesInView(false);
        window.sendTouch(Phase::eBegan, {50, 50});
        EXPECT_EQ(log.back(), "view began 40,40") << c.mName;
        window.sendTouch(Phase::eCancelled, {50, 50});
        press->setDelegate(nullptr);
    }
}

// Adding a recogniser to another view moves it; a view that goes away leaves it without a view.
TEST(GestureRecognizers, BelongToOneViewAtATime)
{
    auto press = std::make_shared<GestureRecognizer>();
    auto first = std::make_shared<View>(Rect{{0, 0}, {10, 10}});
    {
        View second(Rect{{0, 0}, {10, 10}});
        first->addGestureRecognizer(press);
        second.addGestureRecognizer(press);
        EXPECT_TRUE(first->getGestureRecognizers().empty());
        EXPECT_EQ(press->getView(), &second);
    }
    EXPECT_EQ(press->getView(), nullptr);
    first->addGestureRecognizer(nullptr);
    EXPECT_TRUE(first->getGestureRecognizers().empty());
}

TEST(DeviceOrientation, ChangesAreToldOnlyWhileTheDeviceGeneratesThem)
{
    platform::Device& device = platform::Device::currentDevice();
    int notified = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        &notified, platform::Device::mscOrientationDidChangeNotification, &device,
        [&](const platform::Notification&) { ++notified; });

    const int start = device.getOrientation() == platform::Device::ePortrait ? platform::Device::eLandscapeLeft
                                                                             : platform::Device::ePortrait;
    device.setOrientation(start);
    EXPECT_EQ(notified, 0) << "not generating";

    device.beginGeneratingDeviceOrientationNotifications();
    device.beginGeneratingDeviceOrientationNotifications();
    device.endGeneratingDeviceOrientationNotifications();
    const struct
    {
        int mOrientation;
        int mExpectedOrientation;
        int mNotified;
    } cases[] = {
        {platform::Device::eFaceUp, platform::Device::eFaceUp, 1},
        {platform::Device::eFaceUp, platform::Device::eFaceUp, 1},
        {7, platform::Device::eFaceUp, 1},
        {-1, platform::Device::eFaceUp, 1},
        {start, start, 2},
        {platform::Device::eLandscapeRight, platform::Device::eLandscapeRight, 3},
    };
    for (const auto& c : cases) {
        device.setOrientation(c.mOrientation);
        EXPECT_EQ(device.getOrientation(), c.mExpectedOrientation) << c.mOrientation;
        EXPECT_EQ(notified, c.mNotified) << c.mOrientation;
    }

    device.endGeneratingDeviceOrientationNotifications();
    device.endGeneratingDeviceOrientationNotifications();
    EXPECT_FALSE(device.isGeneratingDeviceOrientationNotifications());
    device.setOrientation(platform::Device::ePortrait);
    EXPECT_EQ(notified, 3);
    platform::NotificationCenter::defaultCenter().removeObserver(&notified);
}
