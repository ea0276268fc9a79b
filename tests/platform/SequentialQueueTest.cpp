/*
 * Checks that queued items and timers take their turns on a run loop that the test drives by hand.
 * Nothing queued runs until the test turns the loop with runUntil, runUntilIdle or advance, so
 * each test sets up its work first, then turns the loop and compares what was recorded. The timer
 * tests step time with advance, which makes their tick counts exact.
 */
#include "platform/runtime/SequentialQueue.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/runtime/WeakTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::RunLoop;
using platform::SequentialQueue;
using platform::VirtualClock;
using platform::WeakTimer;

TEST(SequentialQueue, ItemsRunOnTheLoopOneAfterAnotherInQueueOrderAndQueueingNeverWaits)
{
    RunLoop loop;
    SequentialQueue queue(loop);
    const std::thread::id loopThread = std::this_thread::get_id();
    std::vector<std::string> order;
    bool running = false;
    bool overlapped = false;
    bool offLoop = false;
    auto item = [&](std::string name) {
        return [&, name] {
            overlapped = overlapped || running;
            offLoop = offLoop || std::this_thread::get_id() != loopThread;
            running = true;
            order.push_back(name);
            if (name == "first") {
                // Queued from inside an item: waits its turn, behind what was queued before.
                queue.queueEvent([&] { order.push_back("from first"); });
                // Keeps this item open for a while, so that an item started elsewhere in the
                // meantime would find running still true.
                std::this_thread::sleep_for(20ms);
            }
            running = false;
        };
    };
    queue.queueEvent(item("first"));
    // Returned before the item ran.
    EXPECT_TRUE(order.empty());
    // Joined before the loop turns, so "second" is already in the queue when "first" runs and adds
    // its own item behind it.
    std::thread other([&] { queue.queueEvent(item("second")); });
    other.join();
    loop.runUntil([&] { return order.size() == 3; }, 10s);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "from first"}));
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(offLoop);
}

TEST(SequentialQueue, OtherLoopWorkRunsBetweenItemsAndDroppedItemsNeverRun)
{
    RunLoop loop;
    std::vector<std::string> order;
    {
        SequentialQueue queue(loop);
        queue.queueEvent([&] {
            order.push_back("item 1");
            loop.post([&] { order.push_back("posted by item 1"); });
        });
        queue.queueEvent([&] { order.push_back("item 2"); });
        // "item 2" was queued before the post yet is expected after it, so the queue may not hand
        // the loop all its items at once.
        loop.runUntilIdle();
        EXPECT_EQ(order, (std::vector<std::string>{"item 1", "posted by item 1", "item 2"}));
        // Still pending when the queue goes out of scope; the loop outlives it and must find
        // nothing to run.
        queue.queueEvent([&] { order.push_back("never"); });
    }
    loop.runUntilIdle();
    EXPECT_EQ(order.size(), 3u);
}

TEST(WeakTimer, CallsItsTargetWhileItLivesAndStopsAtTheFirstTickAfter)
{
    VirtualClock clock;
    RunLoop loop;
    auto target = std::make_shared<int>(0);
    // A raw pointer, because a shared_ptr captured by the callback would keep the target alive and
    // the timer would never see it go.
    int* counter = target.get();
    std::shared_ptr<WeakTimer> timer = WeakTimer::schedule(
        loop, 10ms, target, [counter] { ++*counter; }, true);
    ASSERT_TRUE(timer);
    std::weak_ptr<WeakTimer> watch = timer;
    // The loop keeps the timer; the caller's handle is not needed.
    timer.reset();
    // Ticks fall at 10, 20 and 30 ms, hence 3; the later advance to 45 ms passes the tick at 40,
    // which finds the target gone.
    loop.advance(35ms);
    EXPECT_EQ(*target, 3);
    target.reset();
    loop.advance(10ms);
    // Invalidated and released by the loop.
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(WeakTimer::schedule(loop, 10ms, std::weak_ptr<void>(), nullptr, true));
}

TEST(WeakTimer, AOneShotTimerFiresOnceAndAnInvalidatedOneNever)
{
    VirtualClock clock;
    RunLoop loop;
    auto target = std::make_shared<int>(0);
    int once = 0;
    int never = 0;
    auto oneShot = WeakTimer::schedule(
        loop, 5ms, target, [&] { ++once; }, false);
    auto invalidated = WeakTimer::schedule(
        loop, 5ms, target, [&] { ++never; }, true);
    invalidated->invalidate();
    invalidated->invalidate();
    // Room for ten 5 ms periods, so a one-shot that repeated would count past 1.
    loop.advance(50ms);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(oneShot->isValid());
    EXPECT_EQ(never, 0);
    EXPECT_FALSE(invalidated->isValid());
}
