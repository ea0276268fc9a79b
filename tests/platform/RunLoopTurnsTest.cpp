#include "platform/runtime/DisplayLink.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"

#include "clock/QxClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::DisplayLink;
using platform::RunLoop;
using platform::VirtualClock;

// What a turn runs, and in which turn: tasks first, then due timers, idle callbacks only in a turn that found
// neither; nothing posted during a turn runs inside it.
TEST(RunLoop, WorkPostedDuringATurnRunsInALaterTurnInItsOwnPlace)
{
    VirtualClock clock;
    RunLoop loop;
    std::vector<std::string> order;
    loop.post([&] {
        order.push_back("task");
        loop.post([&] { order.push_back("posted by task"); });
        loop.postAfter(0ms, [&] { order.push_back("zero delay by task"); });
        loop.postWhenIdle([&] { order.push_back("idle by task"); });
    });
    loop.postWhenIdle([&] { order.push_back("idle"); });

    struct Turn
    {
        unsigned ran;
        std::vector<std::string> order;
    };
    const Turn turns[] = {
        {1, {"task"}},
        {2, {"task", "posted by task", "zero delay by task"}},
        // Only now is the loop idle: both idle callbacks, in posting order.
        {2, {"task", "posted by task", "zero delay by task", "idle", "idle by task"}},
        {0, {"task", "posted by task", "zero delay by task", "idle", "idle by task"}},
    };
    for (const Turn& turn : turns) {
        EXPECT_EQ(loop.runOnce(), turn.ran);
        EXPECT_EQ(order, turn.order);
    }
}

TEST(RunLoop, OneShotTimersRunOnceAfterTheirDelayUnlessRemoved)
{
    VirtualClock clock;
    RunLoop loop;
    std::vector<int> fired;
    loop.postAfter(30ms, [&] { fired.push_back(30); });
    loop.postAfter(10ms, [&] { fired.push_back(10); });
    const RunLoop::TimerId removed = loop.postAfter(20ms, [&] { fired.push_back(20); });
    EXPECT_NE(removed, 0u);
    EXPECT_EQ(loop.postAfter(1ms, nullptr), 0u);
    loop.removeTimer(removed);

    loop.advance(9ms);
    EXPECT_TRUE(fired.empty());
    loop.advance(1ms);
    EXPECT_EQ(fired, (std::vector<int>{10}));
    loop.advance(100ms);
    EXPECT_EQ(fired, (std::vector<int>{10, 30}));
    loop.advance(100ms);
    EXPECT_EQ(fired, (std::vector<int>{10, 30}));
}

// One advance moves the loop's timers, the display link and the engine's clock by the same virtual time, and
// stops at every tick on the way.
TEST(RunLoop, AdvanceMovesTimersTheDisplayLinkAndTheEngineClockTogether)
{
    VirtualClock clock;
    ASSERT_TRUE(clock.isInstalled());
    RunLoop loop;
    const QxClock::Time engineStart = QxClock::now();
    const auto loopStart = RunLoop::now();
    std::vector<double> frameTimes;
    DisplayLink link([&] {
        const QxClock::Time t = QxClock::now();
        frameTimes.push_back(double(t.mSeconds - engineStart.mSeconds) +
                             double(t.mMicroseconds - engineStart.mMicroseconds) / 1e6);
    });
    link.addToRunLoop(loop);
    int timerTicks = 0;
    loop.addTimer(100ms, [&] { ++timerTicks; });

    loop.advance(1s);
    EXPECT_EQ(RunLoop::now() - loopStart, 1s);
    EXPECT_EQ(timerTicks, 10);
    ASSERT_EQ(frameTimes.size(), 60u);
    for (size_t i = 0; i < frameTimes.size(); ++i)
        EXPECT_NEAR(frameTimes[i], double(i + 1) / 60.0, 2e-6) << "frame " << i;
    // The wall clock did not move with it.
    const QxClock::Time engineNow = QxClock::now();
    EXPECT_EQ(engineNow.mSeconds * 1000000 + engineNow.mMicroseconds,
              engineStart.mSeconds * 1000000 + engineStart.mMicroseconds + 1000000);
    link.invalidate();
}

TEST(RunLoop, RunUntilIdleLeavesFutureTimersAndStopsWhenNothingIsDue)
{
    VirtualClock clock;
    RunLoop loop;
    int chain = 0;
    std::function<void()> step = [&] {
        if (++chain < 5)
            loop.post(step);
    };
    loop.post(step);
    bool future = false;
    loop.postAfter(1ms, [&] { future = true; });
    EXPECT_EQ(loop.runUntilIdle(), 5u);
    EXPECT_EQ(chain, 5);
    EXPECT_FALSE(future);
}

TEST(RunLoop, TurnsDoNotNestSoAPosterAlwaysFinishesFirst)
{
    RunLoop loop;
    std::vector<std::string> order;
    loop.post([&] {
        loop.post([&] { order.push_back("posted"); });
        EXPECT_EQ(loop.runOnce(), 0u);
        EXPECT_EQ(loop.runUntilIdle(), 0u);
        EXPECT_FALSE(loop.runUntil([] { return true; }, 1s));
        order.push_back("poster done");
    });
    loop.runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"poster done", "posted"}));
}

TEST(RunLoop, RunSyncIsInlineOnTheLoopThreadAndBlocksOtherThreadsUntilItRan)
{
    RunLoop loop;
    std::vector<std::string> order;
    // On the loop's thread: at once, inside the caller.
    loop.post([&] {
        EXPECT_TRUE(loop.runSync([&] { order.push_back("inline"); }));
        order.push_back("after inline");
    });
    loop.runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"inline", "after inline"}));
    EXPECT_TRUE(loop.isLoopThread());

    // From another thread: on the loop's thread, and the caller waits for it.
    order.clear();
    const std::thread::id loopThread = std::this_thread::get_id();
    std::atomic<bool> returned{false};
    std::thread::id ranOn;
    std::thread caller([&] {
        EXPECT_FALSE(loop.isLoopThread());
        EXPECT_TRUE(loop.runSync([&] { ranOn = std::this_thread::get_id(); }));
        returned = true;
    });
    EXPECT_TRUE(loop.runUntil([&] { return ranOn != std::thread::id(); }, 10s));
    caller.join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(ranOn, loopThread);
}

// A synchronous call from another thread overtakes tasks that are still waiting: it runs at the next task
// boundary, not after the whole queue.
TEST(RunLoop, RunSyncFromAnotherThreadOvertakesWaitingTasks)
{
    RunLoop loop;
    std::vector<std::string> order;
    std::atomic<bool> calling{false};
    std::thread caller;
    loop.post([&] {
        order.push_back("first");
        caller = std::thread([&] {
            calling = true;
            loop.runSync([&] { order.push_back("sync"); });
        });
        // The call is queued right after the flag; the task ends well after that.
        while (!calling.load())
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(100ms);
    });
    loop.post([&] { order.push_back("second"); });
    loop.post([&] { order.push_back("third"); });
    loop.runUntil([&] { return order.size() == 4; }, 10s);
    caller.join();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "sync", "second", "third"}));
}

TEST(RunLoop, RunSyncReturnsFalseWhenTheLoopGoesBeforeRunningIt)
{
    auto loop = std::make_unique<RunLoop>();
    std::atomic<int> result{-1};
    bool ran = false;
    std::atomic<bool> calling{false};
    RunLoop* target = loop.get();
    std::thread caller([&, target] {
        calling = true;
        result = target->runSync([&] { ran = true; }) ? 1 : 0;
    });
    // The call is queued right after the flag; the loop is dropped well after that, unrun.
    while (!calling.load())
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(100ms);
    loop.reset();
    caller.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(ran);
}
