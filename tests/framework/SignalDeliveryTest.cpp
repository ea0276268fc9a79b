// How signals reach components: the three ways of posting on the real main loop under a virtual clock, the
// map view as sender filter, subscriptions and dispatch, destruction while a signal waits, the sequential
// event queue and the weak timer.
#include "ProbeComponents.h"

#include "framework/ZQRMapView.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/utilities/NSWeakTimer.h"
#include "sdk/utilities/ZQRSequentialEventQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using nlohmann::json;
using platform::RunLoop;

namespace {

// A probe on `view` handling `signals` (short names, in order, repeats kept).
std::shared_ptr<ZQRComponent> makeProbe(ZQRMapView& view, const std::string& label,
                                        const std::vector<std::string>& signals)
{
    // Starting from an explicit array keeps an empty signal list an empty JSON list; a
    // default-made json would stay null.
    json handles = json::array();
    for (const std::string& signal : signals)
        handles.push_back({{"signal", signal}});
    // The caller must keep the returned pointer for as long as the probe is to hear signals. The
    // scenarios hold it in a local, so their probes are gone before the next case starts.
    return ZQRStateMachine::createComponentWithMapView(
        &view, {{"class", "ZQRProbeComponent"}, {"label", label}, {"handles", handles}});
}

void postAsync(ZQRMapView& view, int value)
{
    // The view's address is the sender, and it decides who hears the signal: a probe made on the
    // other view does not.
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRProbeSignal>(value), &view);
}

// The target of the weak timer case.
struct Ticker
{
    void tick() { ProbeLog::add("tick"); }
};

// The clock is declared before the views, so it is made first and destroyed last, and both views
// live entirely under virtual time.
class SignalDelivery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerProbeClasses();
        // Work left in the shared main loop by an earlier test is run first, and the lines it logs
        // are thrown away after that. In the other order those lines would show up in this test's
        // first result.
        RunLoop::main().runUntilIdle();
        ProbeLog::take();
    }
    // Runs before the fixture's members are destroyed, so whatever is still queued finds the views
    // and the clock alive.
    void TearDown() override { RunLoop::main().runUntilIdle(); }

    platform::VirtualClock mClock;
    ZQRMapView mView{ZQRMapView::WithoutLoad{}};
    ZQRMapView mOtherView{ZQRMapView::WithoutLoad{}};
};

// The expected lines are compared with the whole log, so a scenario also fails on a delivery too
// many or in the wrong order.
struct Case
{
    const char* mBehaviour;
    std::function<void(ZQRMapView& view, ZQRMapView& otherView)> mScenario;
    std::vector<std::string> mExpected;
};

// Both probes' lines for each of `count` values, in order: what one delivery at a time in posting order
// gives.
std::vector<std::string> bothProbesInOrder(int count)
{
    // For a count of 2 this gives "a Probe 0", "b Probe 0", "a Probe 1", "b Probe 1": both probes
    // finish one value before either sees the next.
    std::vector<std::string> lines;
    for (int value = 0; value < count; ++value) {
        lines.push_back("a Probe " + std::to_string(value));
        lines.push_back("b Probe " + std::to_string(value));
    }
    return lines;
}

// Two threads post 200 values each, and two probes log each of the 400 values. That makes the 800
// lines, 4 * 200, that the first scenario waits for.
constexpr int mscPostsPerThread = 200;

} // namespace

TEST_F(SignalDelivery, EachWayOfPostingKeepsItsOrderAndReachesOnlyLiveSubscribersOfItsView)
{
    const Case cases[] = {
        {"asynchronous posts from two threads arrive one at a time, in posting order, with all handlers",
         [](ZQRMapView& view, ZQRMapView&) {
             // The probe made first is called first, which is why "a" precedes "b" in the expected
             // lines.
             auto a = makeProbe(view, "a", {"Probe"});
             auto b = makeProbe(view, "b", {"Probe"});
             // The value is taken and posted under one lock, so value order is posting order.
             std::mutex posting;
             // Shared by both posting threads and touched only while `posting` is held.
             int next = 0;
             auto poster = [&] {
                 for (int i = 0; i < mscPostsPerThread; ++i) {
                     std::lock_guard<std::mutex> lock(posting);
                     postAsync(view, next++);
                 }
             };
             std::thread first(poster);
             std::thread second(poster);
             // The loop runs on this thread while the others are still posting, so deliveries and
             // posts really interleave. If a signal were lost, the time limit ends the wait and
             // the comparison of the log then fails.
             RunLoop::main().runUntil([] { return ProbeLog::size() == 4 * mscPostsPerThread; }, 20s);
             // Both threads use the mutex, the counter and the lambda of this scope, so they must
             // be joined before it ends; destroying a joinable std::thread would also terminate
             // the program.
             first.join();
             second.join();
         },
         bothProbesInOrder(2 * mscPostsPerThread)},
        {"on the main loop an asynchronous then a synchronous post: the synchronous one at once, the other "
         "after the poster's turn",
         [](ZQRMapView& view, ZQRMapView&) {
             auto a = makeProbe(view, "a", {"Probe"});
             // Posting from inside a loop task is the point here: value 1 has to wait until this
             // task has returned, while value 2 is handled within the call. Hence 2, the poster's
             // own line, then 1.
             RunLoop::main().post([&] {
                 postAsync(view, 1);
                 ZQRNotificationCenter::postSyncNotificationWithSignal(std::make_shared<ZQRProbeSignal>(2), &view);
                 ProbeLog::add("poster returns");
             });
             RunLoop::main().runUntilIdle();
         },
         {"a Probe 2", "poster returns", "a Probe 1"}},
        {"a synchronous post from another thread returns only after its handlers ran",
         [](ZQRMapView& view, ZQRMapView&) {
             auto a = makeProbe(view, "a", {"Probe"});
             // The poster logs its line after the call, so "poster returns" ahead of "a Probe 3"
             // would show that the call did not wait for the handler.
             std::thread poster([&] {
                 ZQRNotificationCenter::postSyncNotificationWithSignal(std::make_shared<ZQRProbeSignal>(3), &view);
                 ProbeLog::add("poster returns");
             });
             // The loop serves the poster's call; the poster's line follows once it is back.
             RunLoop::main().runUntil([] { return ProbeLog::size() == 1; }, 20s);
             // Joining must come after the loop has run. Joined earlier, this thread would wait
             // for the poster while the poster waits for this thread to run the handler.
             poster.join();
         },
         {"a Probe 3", "poster returns"}},
        {"100 coalesced posts before the loop is idle give one delivery per view, the last one posted",
         [](ZQRMapView& view, ZQRMapView& otherView) {
             auto a = makeProbe(view, "a", {"Probe"});
             auto b = makeProbe(otherView, "b", {"Probe"});
             // The posts to the two views alternate, so coalescing by name alone would lose one
             // view's signal. Each view must keep its own last value, 99 and 1000 + 99.
             for (int value = 0; value < 100; ++value) {
                 ZQRNotificationCenter::enqueueCoalescingNotificationWithSignal(
                     std::make_shared<ZQRProbeSignal>(value), &view);
                 ZQRNotificationCenter::enqueueCoalescingNotificationWithSignal(
                     std::make_shared<ZQRProbeSignal>(1000 + value), &otherView);
             }
             RunLoop::main().runUntilIdle();
         },
         {"a Probe 99", "b Probe 1099"}},
        {"a signal of another map view is not heard",
         [](ZQRMapView& view, ZQRMapView& otherView) {
             auto a = makeProbe(view, "a", {"Probe"});
             auto b = makeProbe(otherView, "b", {"Probe"});
             // Both ways of posting are tried on the other view. The synchronous 5 overtakes the
             // waiting 4, and "a" must log neither.
             postAsync(otherView, 4);
             ZQRNotificationCenter::postSyncNotificationWithSignal(std::make_shared<ZQRProbeSignal>(5),
                                                                   &otherView);
             RunLoop::main().runUntilIdle();
         },
         {"b Probe 5", "b Probe 4"}},
        {"a signal listed twice in \"handles\" is handled twice",
         [](ZQRMapView& view, ZQRMapView&) {
             // Each entry of the list makes a subscription of its own, so the one post of 6 is
             // logged twice.
             auto a = makeProbe(view, "a", {"Probe", "Probe"});
             postAsync(view, 6);
             RunLoop::main().runUntilIdle();
         },
         {"a Probe 6", "a Probe 6"}},
        {"a subscription without a handler, a notification without a signal and one with a signal of another "
         "class are ignored",
         [](ZQRMapView& view, ZQRMapView&) {
             auto a = makeProbe(view, "a", {"Probe", "Unhandled"});
             ZQRNotificationCenter::postSyncNotificationWithSignal(
                 std::make_shared<ZQRNamedProbeSignal>("Unhandled"), &view);
             // This notification has the right name and sender but no user information, so there
             // is no signal to hand to the handler.
             platform::NotificationCenter::defaultCenter().post("Probe", &view);
             platform::Notification foreign;
             foreign.mName = "Probe";
             foreign.mSender = &view;
             // The entry is stored as a shared pointer to the const base class, the form a signal
             // normally travels in. Only the class is wrong: a state signal under the name
             // "Probe", which the probe's handler must not be given.
             foreign.mUserInfo["ZQRSignalKey"] =
                 std::shared_ptr<const ZQRSignal>(std::make_shared<ZQRStateSignal>(1, 2));
             platform::NotificationCenter::defaultCenter().post(foreign);
             // An ordinary signal at the end shows that the three ignored ones left the
             // subscription working; it is the only line expected.
             ZQRNotificationCenter::postSyncNotificationWithSignal(std::make_shared<ZQRProbeSignal>(7), &view);
         },
         {"a Probe 7"}},
        {"a component destroyed while its signal waits is not called",
         [](ZQRMapView& view, ZQRMapView&) {
             auto a = makeProbe(view, "a", {"Probe"});
             auto b = makeProbe(view, "b", {"Probe"});
             postAsync(view, 8);
             ZQRNotificationCenter::enqueueCoalescingNotificationWithSignal(std::make_shared<ZQRProbeSignal>(9),
                                                                            &view);
             // Both the asynchronous 8 and the coalesced 9 are still waiting here. Dropping the
             // only owner of "a" must end its subscriptions, while "b" still gets both.
             a.reset();
             RunLoop::main().runUntilIdle();
         },
         {"b Probe 8", "b Probe 9"}},
        {"sequential items run one after another on the main loop, never overlapping, and queueing never waits",
         [](ZQRMapView&, ZQRMapView&) {
             ZQRSequentialEventQueue queue;
             const std::thread::id mainThread = std::this_thread::get_id();
             bool running = false;
             // Wraps a piece of work so that it logs its begin and end and reports any overlap
             // with another item. `running` is set for the whole of the item, including `inside`.
             auto item = [&](std::string name, std::function<void()> inside) {
                 // The name and the work are copied because they are parameters that end with the
                 // call to `item`; the flag and the thread id are taken by reference, as they
                 // outlive every queued event.
                 return [&, name, inside] {
                     if (running || std::this_thread::get_id() != mainThread)
                         ProbeLog::add(name + " overlaps or runs off the main thread");
                     running = true;
                     ProbeLog::add(name + " begins");
                     if (inside)
                         inside();
                     ProbeLog::add(name + " ends");
                     running = false;
                 };
             };
             // Item 1 queues 3 only when it runs, and by then the other thread has already queued
             // 2, so the order is 1, 2, 3. The task that 1 posts to the loop gets its turn between
             // 1 and 2: the queue does not hold the loop until it is empty.
             queue.queueEvent(item("1", [&] {
                 queue.queueEvent(item("3", nullptr));
                 RunLoop::main().post([] { ProbeLog::add("task posted by 1"); });
                 // Long work: nothing else of the queue starts meanwhile.
                 std::this_thread::sleep_for(5ms);
             }));
             ProbeLog::add("queueEvent returned");
             // Another thread queues while the main loop does not run: it does not wait for it.
             std::thread other([&] { queue.queueEvent(item("2", nullptr)); });
             // The main loop has not run yet, so this join would hang if queueEvent waited for the
             // main thread.
             other.join();
             RunLoop::main().runUntilIdle();
         },
         {"queueEvent returned", "1 begins", "1 ends", "task posted by 1", "2 begins", "2 ends", "3 begins",
          "3 ends"}},
        {"a weak timer calls its target while it lives and stops at the first tick after it died",
         [](ZQRMapView&, ZQRMapView&) {
             auto ticker = std::make_shared<Ticker>();
             std::shared_ptr<platform::WeakTimer> timer =
                 NSWeakTimer::scheduledTimerWithTimeInterval(0.01, ticker, &Ticker::tick, true);
             // With an interval of 0.01 s the ticks fall at 10 ms and 20 ms, so 25 ms gives
             // exactly two.
             RunLoop::main().advance(25ms);
             // This drops the only owner, so the timer must not have kept its target alive.
             ticker.reset();
             ProbeLog::add("target gone");
             // Time moves from 25 ms to 35 ms and passes the tick due at 30 ms. That tick finds
             // the target gone, calls nothing and ends the timer.
             RunLoop::main().advance(10ms);
             ProbeLog::add(timer->isValid() ? "timer runs on" : "timer stopped");
             // Goes on to 65 ms, where a timer still running would have had more ticks; nothing
             // may be logged after "timer stopped".
             RunLoop::main().advance(30ms);
         },
         {"tick", "tick", "target gone", "timer stopped"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mBehaviour);
        c.mScenario(mView, mOtherView);
        // By now the scenario's probes are destroyed. Whatever is still queued runs here, so it
        // cannot reach the next case, and a late line still counts against this one.
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(ProbeLog::take(), c.mExpected);
    }
}

TEST_F(SignalDelivery, AWeakTimerTakesIntervalsThatAreNoDurationsAsItsShortestOrLongest)
{
    // NaN, negative and infinite seconds have no duration; converting them unchecked is undefined.
    struct Case
    {
        double mSeconds;
        int mTicksIn10ms;
    };
    // NaN, negative and zero seconds act as the shortest interval and tick within 10 ms; 1e300 and
    // infinity act as the longest and do not. The plain 0.004 ticks once, at 4 ms, because the
    // timer does not repeat; a repeating one would tick again at 8 ms.
    const Case cases[] = {{std::nan(""), 1}, {-1.0, 1}, {0.0, 1}, {1e300, 0}, {HUGE_VAL, 0}, {0.004, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mSeconds);
        auto ticker = std::make_shared<Ticker>();
        auto timer = NSWeakTimer::scheduledTimerWithTimeInterval(c.mSeconds, ticker, &Ticker::tick, false);
        ASSERT_TRUE(timer);
        RunLoop::main().advance(10ms);
        EXPECT_EQ(ProbeLog::take().size(), std::size_t(c.mTicksIn10ms));
        // The timers with the huge intervals are still waiting at this point and would otherwise
        // stay in the main loop shared with later cases.
        timer->invalidate();
    }
    // Without a target there is nothing to call, so no timer is made and the result is null.
    EXPECT_FALSE(NSWeakTimer::scheduledTimerWithTimeInterval(1.0, std::shared_ptr<Ticker>(), &Ticker::tick, true));
}
