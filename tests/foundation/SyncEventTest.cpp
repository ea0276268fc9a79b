#include "foundation/QxSyncEvent.h"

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
