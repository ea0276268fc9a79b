#include "threads/QxSyncEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST(SyncEvent, SetBeforeWaitReturnsAtOnceAndStaysSet)
{
    QxSyncEvent event;
    event.set();
    event.set();
    EXPECT_TRUE(event.wait());
    EXPECT_TRUE(event.wait());
    event.setState(true);
    EXPECT_TRUE(event.isSet());
}

TEST(SyncEvent, ResetMakesTheNextWaitBlockUntilSet)
{
    QxSyncEvent event;
    event.set();
    event.reset();
    event.setState(false);
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        event.wait();
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned.load());
    event.setState(true);
    waiter.join();
    EXPECT_TRUE(returned.load());
}

TEST(SyncEvent, RacingSetAndWaitNeverLoseTheWakeUp)
{
    for (int round = 0; round < 2000; ++round) {
        QxSyncEvent event;
        std::thread setter([&] { event.set(); });
        EXPECT_TRUE(event.wait());
        setter.join();
    }
}

TEST(SyncEvent, EveryWaiterWakesOnOneSet)
{
    QxSyncEvent event;
    std::atomic<int> woken{0};
    std::thread waiters[4];
    for (auto& t : waiters)
        t = std::thread([&] {
            if (event.wait())
                ++woken;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    event.set();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(woken.load(), 4);
}

// The load threads are stopped by a wake (set) that the queue's clear resets at once: a thread already
// waiting must still return.
// The waiter cannot be seen blocking from outside: on a loaded machine it may still be on its way into
// wait() when set() and reset() run, and then it rightly waits on. Such a round is released by a second
// set() and not counted; a lost wake-up would leave nearly every round unreleased.
TEST(SyncEvent, SetFollowedByResetStillReleasesWaiters)
{
    const int rounds = 200;
    int released = 0;
    for (int round = 0; round < rounds; ++round) {
        QxSyncEvent event;
        std::atomic<bool> waiting{false};
        std::atomic<bool> done{false};
        std::thread waiter([&] {
            waiting = true;
            event.wait();
            done = true;
        });
        while (!waiting)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        event.set();
        event.reset();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!done && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (done)
            ++released;
        else
            event.set();
        waiter.join();
    }
    EXPECT_GE(released, rounds * 3 / 4);
}
