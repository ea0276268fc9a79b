#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/NotificationQueue.h"
#include "platform/runtime/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::Notification;
using platform::NotificationCenter;
using platform::NotificationQueue;
using platform::RunLoop;

namespace {

Notification named(const std::string& name, const void* sender, int payload = 0)
{
    Notification notification;
    notification.mName = name;
    notification.mSender = sender;
    notification.mUserInfo["payload"] = payload;
    return notification;
}

int payloadOf(const Notification& notification)
{
    return std::any_cast<int>(notification.mUserInfo.at("payload"));
}

} // namespace

TEST(NotificationCenter, DeliversByNameAndSenderInRegistrationOrderAndTwiceForATwiceRegisteredObserver)
{
    NotificationCenter center;
    const int viewA = 0;
    const int viewB = 0;
    std::vector<std::string> heard;
    int owner1 = 0;
    int owner2 = 0;
    ASSERT_TRUE(center.addObserver(&owner1, "Tap", &viewA, [&](const Notification&) { heard.push_back("1:A"); }));
    ASSERT_TRUE(
        center.addObserver(&owner2, "Tap", nullptr, [&](const Notification&) { heard.push_back("2:any"); }));
    ASSERT_TRUE(center.addObserver(&owner1, "Tap", &viewA, [&](const Notification&) { heard.push_back("1:A"); }));
    ASSERT_TRUE(center.addObserver(&owner2, "Drag", &viewB, [&](const Notification&) { heard.push_back("2:B"); }));
    EXPECT_FALSE(center.addObserver(nullptr, "Tap", nullptr, [](const Notification&) {}));
    EXPECT_FALSE(center.addObserver(&owner1, "", nullptr, [](const Notification&) {}));
    EXPECT_FALSE(center.addObserver(&owner1, "Tap", nullptr, nullptr));

    struct Case
    {
        std::string name;
        const void* sender;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"Tap", &viewA, {"1:A", "2:any", "1:A"}},
        // Another map view's signal reaches only the observer that takes every sender.
        {"Tap", &viewB, {"2:any"}},
        {"Drag", &viewB, {"2:B"}},
        {"Drag", &viewA, {}},
        {"Unheard", &viewA, {}},
    };
    for (const Case& c : cases) {
        heard.clear();
        center.post(c.name, c.sender);
        EXPECT_EQ(heard, c.heard) << c.name;
    }
}

TEST(NotificationCenter, RemovesAllOfAnOwnerOrOneNameAndSender)
{
    NotificationCenter center;
    const int view = 0;
    int owner = 0;
    int other = 0;
    int tap = 0;
    int drag = 0;
    int otherTap = 0;
    center.addObserver(&owner, "Tap", &view, [&](const Notification&) { ++tap; });
    center.addObserver(&owner, "Tap", nullptr, [&](const Notification&) { ++tap; });
    center.addObserver(&owner, "Drag", &view, [&](const Notification&) { ++drag; });
    center.addObserver(&other, "Tap", &view, [&](const Notification&) { ++otherTap; });

    center.removeObserver(&owner, "Tap", &view);
    center.post("Tap", &view);
    center.post("Drag", &view);
    EXPECT_EQ(tap, 1);
    EXPECT_EQ(drag, 1);
    EXPECT_EQ(otherTap, 1);

    center.removeObserver(&owner);
    center.post("Tap", &view);
    center.post("Drag", &view);
    EXPECT_EQ(tap, 1);
    EXPECT_EQ(drag, 1);
    EXPECT_EQ(otherTap, 2);
}

// An observer removed during a delivery, before its turn, is not called; one added during it hears only later
// notifications; a handler may remove itself.
TEST(NotificationCenter, ObserversChangedDuringADeliveryAreHandledSafely)
{
    NotificationCenter center;
    std::vector<std::string> heard;
    int first = 0;
    int second = 0;
    int late = 0;
    auto victim = std::make_unique<std::string>("alive");
    center.addObserver(&first, "Go", nullptr, [&](const Notification&) {
        heard.push_back("first");
        // The second observer's owner goes away before its turn, as a destroyed component would.
        center.removeObserver(&second);
        victim.reset();
        center.addObserver(&late, "Go", nullptr, [&](const Notification&) { heard.push_back("late"); });
        center.removeObserver(&first);
    });
    center.addObserver(&second, "Go", nullptr, [&](const Notification&) { heard.push_back("second " + *victim); });
    center.post("Go", nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
    center.post("Go", nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "late"}));
}

TEST(NotificationCenter, RemovalFromAnotherThreadWaitsForTheRunningHandler)
{
    NotificationCenter center;
    int owner = 0;
    std::atomic<bool> inHandler{false};
    std::atomic<bool> handlerDone{false};
    center.addObserver(&owner, "Slow", nullptr, [&](const Notification&) {
        inHandler = true;
        std::this_thread::sleep_for(100ms);
        handlerDone = true;
    });
    std::thread poster([&] { center.post("Slow", nullptr); });
    while (!inHandler.load())
        std::this_thread::sleep_for(1ms);
    center.removeObserver(&owner);
    // Once removal returns, the owner may go: its handler is no longer running.
    EXPECT_TRUE(handlerDone.load());
    poster.join();
}

// The transport of asynchronous signals: one FIFO on the main loop, in posting order across threads, each
// delivery with all its handlers before the next, and a post made on the loop after the poster's turn.
TEST(NotificationCenter, AsynchronousPostsThroughTheLoopKeepPostingOrderAcrossThreads)
{
    NotificationCenter center;
    RunLoop loop;
    const int view = 0;
    int owner = 0;
    std::vector<int> delivered;
    std::atomic<int> nextTicket{0};
    bool overlapping = false;
    bool inDelivery = false;
    for (int handler = 0; handler < 2; ++handler) {
        center.addObserver(&owner, "Seq", &view, [&, handler](const Notification& n) {
            if (handler == 0) {
                overlapping = overlapping || inDelivery;
                inDelivery = true;
                delivered.push_back(payloadOf(n));
            } else {
                inDelivery = false;
            }
        });
    }
    auto postAsync = [&](const Notification& n) { loop.post([&center, n] { center.post(n); }); };
    // Tickets are taken under the same lock as the loop's queue would order them: each poster numbers its
    // notification and posts it atomically with respect to the other poster.
    std::mutex order;
    auto poster = [&] {
        for (int i = 0; i < 200; ++i) {
            std::lock_guard<std::mutex> lock(order);
            postAsync(named("Seq", &view, nextTicket++));
        }
    };
    std::thread a(poster);
    std::thread b(poster);
    a.join();
    b.join();
    EXPECT_TRUE(loop.runUntil([&] { return delivered.size() == 400; }, 10s));
    EXPECT_FALSE(overlapping);
    for (int i = 0; i < int(delivered.size()); ++i)
        ASSERT_EQ(delivered[i], i);

    // On the loop: asynchronous A, then synchronous B, from one task: B at once, A after the task returns.
    std::vector<std::string> heard;
    center.addObserver(&owner, "A", &view, [&](const Notification&) { heard.push_back("A"); });
    center.addObserver(&owner, "B", &view, [&](const Notification&) { heard.push_back("B"); });
    loop.post([&] {
        postAsync(named("A", &view));
        center.post("B", &view);
        heard.push_back("task returns");
    });
    loop.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string>{"B", "task returns", "A"}));
}

TEST(NotificationQueue, CoalescesByNameAndSenderAndDeliversTheNewestWhenTheLoopFallsIdle)
{
    NotificationCenter center;
    RunLoop loop;
    NotificationQueue queue(center, loop);
    const int viewA = 0;
    const int viewB = 0;
    int owner = 0;
    std::vector<std::string> heard;
    for (const char* name : {"FrameDrawn", "Tap"})
        center.addObserver(&owner, name, nullptr, [&, name](const Notification& n) {
            heard.push_back(std::string(name) + (n.mSender == &viewA ? "@A:" : "@B:") +
                            std::to_string(payloadOf(n)));
        });

    // Enqueued from a task, with more work queued behind it: nothing is delivered while the loop is busy.
    loop.post([&] {
        for (int i = 1; i <= 100; ++i)
            queue.enqueueWhenIdle(named("FrameDrawn", &viewA, i));
        queue.enqueueWhenIdle(named("Tap", &viewA, 1));
        queue.enqueueWhenIdle(named("FrameDrawn", &viewB, 7));
        queue.enqueueWhenIdle(named("Tap", &viewA, 2));
        loop.post([&] { heard.push_back("busy"); });
    });
    loop.runUntilIdle();
    // The newest takes the place of those waiting with its name and sender, at the end of the line.
    EXPECT_EQ(heard, (std::vector<std::string>{"busy", "FrameDrawn@A:100", "FrameDrawn@B:7", "Tap@A:2"}));

    // A later idle moment delivers what was enqueued since, once.
    heard.clear();
    std::thread other([&] {
        for (int i = 0; i < 10; ++i)
            queue.enqueueWhenIdle(named("Tap", &viewB, i));
    });
    other.join();
    loop.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string>{"Tap@B:9"}));
}

TEST(NotificationQueue, NothingIsDeliveredAfterTheQueueIsGone)
{
    NotificationCenter center;
    RunLoop loop;
    int owner = 0;
    int heard = 0;
    center.addObserver(&owner, "Tap", nullptr, [&](const Notification&) { ++heard; });
    {
        NotificationQueue queue(center, loop);
        queue.enqueueWhenIdle(named("Tap", nullptr));
    }
    loop.runUntilIdle();
    EXPECT_EQ(heard, 0);
}
