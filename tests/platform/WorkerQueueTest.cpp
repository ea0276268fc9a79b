/*
 * Checks how a worker queue spreads items over its threads and hands their completions to a run
 * loop. The tests queue work with async and then turn the loop on their own thread, which is where
 * the completions run. What workers write is atomic or under a mutex, while plain variables are
 * left to completions. Except with the global queue, items spin on an atomic, which fixes how long
 * a worker stays busy.
 */
#include "platform/runtime/WorkerQueue.h"
#include "platform/runtime/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::RunLoop;
using platform::WorkerQueue;

TEST(WorkerQueue, ItemsRunSideBySideOffTheLoopAndCompletionsComeBackInALaterTurn)
{
    // Declared before the queue and so destroyed after it, since the queue's items post their
    // completions to this loop.
    RunLoop loop;
    WorkerQueue queue(2);
    const std::thread::id loopThread = std::this_thread::get_id();
    // Each item waits until both have started: with one thread at a time this would never end.
    std::atomic<int> started{0};
    std::mutex mutex;
    std::set<std::thread::id> workerThreads;
    std::vector<int> completed;
    bool completionOffLoop = false;
    for (int i = 0; i < 2; ++i) {
        queue.async(
            [&] {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    workerThreads.insert(std::this_thread::get_id());
                }
                ++started;
                // The deadline keeps a queue that runs one item at a time from hanging: the first
                // item gives up after 10 seconds, the second follows, and the count of worker
                // threads fails.
                const auto deadline = std::chrono::steady_clock::now() + 10s;
                while (started < 2 && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(1ms);
            },
            loop,
            [&, i] {
                completionOffLoop = completionOffLoop || std::this_thread::get_id() != loopThread;
                completed.push_back(i);
            });
    }
    ASSERT_TRUE(loop.runUntil([&] { return completed.size() == 2; }, 20s));
    EXPECT_EQ(started.load(), 2);
    EXPECT_FALSE(completionOffLoop);
    EXPECT_EQ(workerThreads.size(), 2u);
    EXPECT_EQ(workerThreads.count(loopThread), 0u);
}

TEST(WorkerQueue, DestructionWaitsForTheRunningItemAndDropsThoseNotStarted)
{
    auto queue = std::make_unique<WorkerQueue>(1);
    EXPECT_EQ(queue->threadCount(), 1u);
    std::atomic<bool> firstStarted{false};
    std::atomic<bool> release{false};
    std::atomic<bool> firstEnded{false};
    std::atomic<bool> secondRan{false};
    queue->async([&] {
        firstStarted = true;
        while (!release)
            std::this_thread::sleep_for(1ms);
        firstEnded = true;
    });
    // The only worker is held by the first item, so this one is still waiting when the queue is
    // destroyed.
    queue->async([&] { secondRan = true; });
    queue->async(nullptr);
    while (!firstStarted)
        std::this_thread::sleep_for(1ms);
    // Needs a thread of its own because reset() below blocks this one until the first item ends.
    // The pause lets the destruction begin before the item is released.
    std::thread releaser([&] {
        std::this_thread::sleep_for(30ms);
        release = true;
    });
    queue.reset();
    releaser.join();
    EXPECT_TRUE(firstEnded);
    EXPECT_FALSE(secondRan);
}

TEST(WorkerQueue, TheGlobalQueueHandsResultsToTheMainLoop)
{
    WorkerQueue& global = WorkerQueue::global();
    EXPECT_EQ(&global, &WorkerQueue::global());
    EXPECT_GE(global.threadCount(), 2u);
    RunLoop& main = RunLoop::main();
    std::atomic<bool> worked{false};
    bool done = false;
    global.async([&] { worked = true; }, main, [&] { done = worked.load(); });
    EXPECT_TRUE(main.runUntil([&] { return done; }, 20s));
}

// Idle only once nothing waits and nothing runs: an item still running keeps the queue busy after the items
// behind it were taken, and its completion is on the loop by the time the queue answers idle.
TEST(WorkerQueue, IsIdleOnlyAfterTheLastItemEnded)
{
    platform::RunLoop loop;
    platform::WorkerQueue queue(1);
    EXPECT_TRUE(queue.isIdle());
    std::atomic<bool> release{false};
    std::atomic<bool> completed{false};
    queue.async([&] {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    queue.async([] {}, loop, [&] { completed = true; });
    // Certain, because the first item cannot end before release is set.
    EXPECT_FALSE(queue.isIdle());
    release = true;
    while (!queue.isIdle())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The completion was posted before the queue answered idle, so turning the loop until it is
    // idle is enough to run it.
    loop.runUntilIdle();
    EXPECT_TRUE(completed.load());
}
