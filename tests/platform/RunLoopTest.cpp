#include "platform/runtime/RunLoop.h"
#include "platform/runtime/DisplayLink.h"
#include "platform/runtime/VirtualClock.h"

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

TEST(RunLoop, TasksPostedFromOtherThreadsRunOnTheLoopThreadInPostingOrder)
{
    RunLoop loop;
    const std::thread::id loopThread = std::this_thread::get_id();
    std::vector<int> order;
    bool allOnLoopThread = true;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i)
            loop.post([&, i] {
                order.push_back(i);
                allOnLoopThread = allOnLoopThread && std::this_thread::get_id() == loopThread;
            });
    });
    EXPECT_TRUE(loop.runUntil([&] { return order.size() == 100; }, 10s));
    poster.join();
    EXPECT_TRUE(allOnLoopThread);
    for (int i = 0; i < int(order.size()); ++i)
        ASSERT_EQ(order[i], i);
}

TEST(RunLoop, TimersRepeatUntilRemovedEvenFromATimerOfTheSameTurn)
{
    RunLoop loop;
    int first = 0;
    int second = 0;
    int secondWhenRemoved = -1;
    RunLoop::TimerId secondId = 0;
    const RunLoop::TimerId firstId = loop.addTimer(1ms, [&] {
        if (++first == 3) {
            secondWhenRemoved = second;
            loop.removeTimer(secondId);
        }
    });
    secondId = loop.addTimer(1ms, [&] { ++second; });
    ASSERT_NE(firstId, 0u);
    EXPECT_TRUE(loop.runUntil([&] { return first >= 6; }, 10s));
    // The second timer never ran once removed, not even later in the turn that removed it. (How often it ran
    // before depends on how the two timers' turns fell, which a loaded machine shifts.)
    EXPECT_GE(secondWhenRemoved, 0);
    EXPECT_EQ(second, secondWhenRemoved);
    EXPECT_EQ(loop.addTimer(0ms, [] {}), 0u);
    EXPECT_EQ(loop.addTimer(1ms, nullptr), 0u);
}

TEST(RunLoop, APausedTimerSleepsUntilAnotherThreadResumesIt)
{
    RunLoop loop;
    std::atomic<int> ticks{0};
    const RunLoop::TimerId timer = loop.addTimer(1ms, [&] { ++ticks; });
    loop.setTimerPaused(timer, true);
    EXPECT_TRUE(loop.isTimerPaused(timer));
    EXPECT_FALSE(loop.runUntil([&] { return ticks > 0; }, 30ms));
    EXPECT_EQ(ticks.load(), 0);

    // The loop waits with nothing due; the resume must wake it long before its timeout.
    std::thread resumer([&] {
        std::this_thread::sleep_for(20ms);
        loop.setTimerPaused(timer, false);
    });
    const auto start = RunLoop::Clock::now();
    EXPECT_TRUE(loop.runUntil([&] { return ticks > 0; }, 20s));
    resumer.join();
    EXPECT_LT(RunLoop::Clock::now() - start, 5s);
}

TEST(RunLoop, StopFromAnotherThreadEndsRun)
{
    RunLoop loop;
    std::atomic<bool> ran{false};
    loop.post([&] { ran = true; });
    std::thread stopper([&] {
        std::this_thread::sleep_for(20ms);
        loop.stop();
    });
    loop.run();
    stopper.join();
    EXPECT_TRUE(ran.load());
}

TEST(DisplayLink, ManualTicksRunTheCallbackOnlyWhileRunningAndValid)
{
    int calls = 0;
    DisplayLink link([&] { ++calls; });
    EXPECT_EQ(link.getFrameInterval(), 1);
    EXPECT_TRUE(link.tick());
    link.setPaused(true);
    EXPECT_FALSE(link.tick());
    std::thread([&] { link.setPaused(false); }).join();
    EXPECT_TRUE(link.tick());
    link.setFrameInterval(0);
    EXPECT_EQ(link.getFrameInterval(), 1);
    link.invalidate();
    EXPECT_FALSE(link.tick());
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(link.getTickCount(), 2u);
}

TEST(DisplayLink, ACallbackMayDestroyItsOwnLink)
{
    RunLoop loop;
    std::unique_ptr<DisplayLink> link;
    int calls = 0;
    link = std::make_unique<DisplayLink>([&] {
        ++calls;
        link.reset();
    });
    link->addToRunLoop(loop);
    EXPECT_TRUE(loop.runUntil([&] { return !link; }, 10s));
    loop.runUntil([] { return false; }, 50ms);
    EXPECT_EQ(calls, 1);
}

TEST(DisplayLink, OnALoopItTicksAtTheRefreshRateAndNotWhilePaused)
{
    RunLoop loop;
    DisplayLink link([] {});
    link.setPaused(true);
    link.addToRunLoop(loop);
    loop.runUntil([] { return false; }, 50ms);
    EXPECT_EQ(link.getTickCount(), 0u);

    std::thread([&] { link.setPaused(false); }).join();
    const auto start = RunLoop::Clock::now();
    loop.runUntil([&] { return link.getTickCount() >= 6; }, 10s);
    const auto elapsed = RunLoop::Clock::now() - start;
    // The first tick may come at once, so six ticks at 60 per second span five intervals (83 ms); a tick that
    // comes late is followed by one that keeps the schedule, hence the slack below. Twice the rate would
    // take 42 ms. A loose upper bound keeps busy machines green.
    EXPECT_GE(elapsed, 60ms);
    EXPECT_LT(elapsed, 5s);

    link.setPaused(true);
    const unsigned ticks = link.getTickCount();
    loop.runUntil([] { return false; }, 50ms);
    EXPECT_EQ(link.getTickCount(), ticks);
}

// Work still waiting when a loop goes may own what leaves the loop as it is destroyed (a display link
// removing its timer): that runs against an intact loop. Checked under the address sanitizer.
TEST(RunLoop, WorkLeftUnrunMayCallBackIntoTheLoopAsItIsDestroyed)
{
    auto loop = std::make_unique<platform::RunLoop>();
    // Removes its timer from the loop, and posts once more, when destroyed.
    struct LeavesTheLoop
    {
        platform::RunLoop* mLoop = nullptr;
        platform::RunLoop::TimerId mTimer = 0;
        ~LeavesTheLoop()
        {
            mLoop->removeTimer(mTimer);
            mLoop->post([] {});
        }
    };
    const platform::RunLoop::TimerId timer = loop->addTimer(std::chrono::hours(1), [] {});
    auto owner = std::make_shared<LeavesTheLoop>();
    owner->mLoop = loop.get();
    owner->mTimer = timer;
    loop->post([owner] {});
    loop->addTimer(std::chrono::hours(1), [owner] {});
    owner.reset();
    loop.reset();
}

// On a virtual clock, work on another thread takes no virtual time: however slow the thread, what it posts
// runs at the moment the advance started from, before any timer due later, and a check that never turns idle
// holds time only for its patience.
TEST(RunLoop, AnAdvanceWaitsForTheBackgroundWorkBeforeMovingTime)
{
    platform::VirtualClock clock;
    platform::RunLoop loop;
    const platform::RunLoop::Clock::time_point start = loop.now();
    std::atomic<bool> busy{true};
    std::vector<std::string> order;
    platform::RunLoop::Clock::time_point deliveredAt{};
    platform::RunLoop::TimerId timer = 0;
    timer = loop.addTimer(std::chrono::milliseconds(16), [&] {
        order.push_back("timer");
        loop.removeTimer(timer);
    });
    loop.setBackgroundWork([&] { return busy.load(); });
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        loop.post([&] {
            order.push_back("delivered");
            deliveredAt = loop.now();
        });
        busy = false;
    });
    loop.advance(std::chrono::milliseconds(100));
    worker.join();
    EXPECT_EQ(order, (std::vector<std::string>{"delivered", "timer"}));
    EXPECT_EQ(deliveredAt, start);
    EXPECT_EQ(loop.now(), start + std::chrono::milliseconds(100));

    loop.setBackgroundWork([] { return true; }, std::chrono::milliseconds(20));
    const auto wallBefore = std::chrono::steady_clock::now();
    loop.advance(std::chrono::milliseconds(10));
    EXPECT_EQ(loop.now(), start + std::chrono::milliseconds(110));
    EXPECT_GE(std::chrono::steady_clock::now() - wallBefore, std::chrono::milliseconds(20));
    loop.setBackgroundWork({});
}
