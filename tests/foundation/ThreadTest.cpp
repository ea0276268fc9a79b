/*
 * Runs QxThread through its life: start, run(), cancellation, exit hook and join. BodyThread takes
 * its run() from a lambda, so a test states in place what the thread does, and events tell the
 * test when that code has been reached. Cancelling unwinds run() at a wait or a testCancel() call,
 * after which cleanup() raises mCleanups. Tests read that count, and plain variables written by
 * the thread, only after join(), which makes the writes visible to them.
 */
#include "threads/QxSyncEvent.h"
#include "threads/QxThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <pthread.h>
#include <string>

namespace {

// Runs the body the test gives; counts the exit hook. Stops its thread in its own destructor because run()
// uses mBody.
class BodyThread : public QxThread
{
public:
    explicit BodyThread(std::function<void(BodyThread&)> body) : mBody(std::move(body)) {}
    ~BodyThread() override
    {
        // Tests have often cancelled or joined already. Repeated calls only return a code, which
        // does not matter here.
        cancel();
        join();
    }

    std::atomic<int> mCleanups{0};

protected:
    void run() override { mBody(*this); }
    void cleanup() override
    {
        // A cancelled thread's exit hook may still wait.
        QxThread::sleep(1);
        // Counted after the sleep, so a hook that was itself cut off at its wait would leave the
        // count at 0.
        ++mCleanups;
    }

private:
    std::function<void(BodyThread&)> mBody;
};

std::string osNameOfCurrentThread()
{
    // Linux thread names take at most 16 bytes with the NUL, so any cut the test sees was not made
    // by this buffer.
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

} // namespace

TEST(Thread, RunSeesItsOwnObjectAndTheOsNameCutTo15Bytes)
{
    struct Case
    {
        std::string name;
        std::string expectedOsName;
    };
    const Case cases[] = {
        {"Tolvane: LoadThread", "Tolvane: LoadTh"},
        {"", ""},
        {"exactly15bytes!", "exactly15bytes!"},
        // Eight two-byte characters: the cut falls inside the eighth, which is dropped whole.
        {"\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84",
         "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84"},
    };
    // The test's own thread was not started through QxThread, so it has no object. The same check
    // after the loop shows that the threads run in between did not leave theirs behind.
    EXPECT_EQ(QxThread::getCurrentThread(), nullptr);
    for (const Case& c : cases) {
        QxThread* seen = nullptr;
        // Differs from the expected empty name, so the row with "" cannot pass unless the body
        // really ran.
        std::string osName = "unset";
        BodyThread thread([&](BodyThread&) {
            seen = QxThread::getCurrentThread();
            osName = osNameOfCurrentThread();
        });
        thread.setName(c.name);
        ASSERT_EQ(thread.start(), 0);
        ASSERT_EQ(thread.join(), 0);
        EXPECT_EQ(seen, &thread) << c.name;
        EXPECT_EQ(osName, c.expectedOsName);
        // Only the name given to the system is cut; the object keeps the full one.
        EXPECT_EQ(thread.getName(), c.name);
    }
    EXPECT_EQ(QxThread::getCurrentThread(), nullptr);
}

TEST(Thread, CancelEndsTheThreadAtItsWaitAndRunsTheExitHookOnce)
{
    QxSyncEvent neverSet;
    struct Case
    {
        const char* where;
        std::function<void(BodyThread&)> blockingCall;
    };
    // Two calls that block and one loop that polls. None of them ends in time by itself, so only
    // the cancellation can finish the thread.
    const Case cases[] = {
        {"event wait", [&](BodyThread&) { neverSet.wait(); }},
        {"sleep", [](BodyThread&) { QxThread::sleep(60000); }},
        {"testCancel loop",
         [](BodyThread& self) {
             for (;;) {
                 self.testCancel();
                 QxThread::yield();
             }
         }},
    };
    for (const Case& c : cases) {
        QxSyncEvent reached;
        std::atomic<bool> passedThePoint{false};
        BodyThread thread([&](BodyThread& self) {
            reached.set();
            c.blockingCall(self);
            // Must not be reached: cancellation leaves run() by unwinding, not by letting the
            // blocking call return.
            passedThePoint = true;
        });
        ASSERT_EQ(thread.start(), 0);
        // Makes sure that the body is running before it is cancelled, although it may not have
        // entered its blocking call yet.
        reached.wait();
        const auto before = std::chrono::steady_clock::now();
        EXPECT_EQ(thread.cancel(), 0) << c.where;
        EXPECT_FALSE(thread.testCancel()) << "only the thread itself observes its cancellation";
        // The first cancel() and the first join() return 0, and repeating either gives -1.
        EXPECT_EQ(thread.cancel(), -1);
        EXPECT_EQ(thread.join(), 0);
        EXPECT_EQ(thread.join(), -1);
        // Far below the 60 seconds of the sleep, so a cancellation that waited for the sleep to
        // end would fail here.
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5)) << c.where;
        EXPECT_EQ(thread.mCleanups, 1) << c.where;
        EXPECT_FALSE(passedThePoint) << c.where;
    }
}

TEST(Thread, TestCancelAnswersWhetherTheThreadIsCancelled)
{
    // Destructors on the way out of a cancelled run() ask as well: the cancellation has taken effect, so
    // they are told so instead of being unwound a second time.
    struct AskOnTheWayOut
    {
        BodyThread& mThread;
        std::atomic<int>& mAnswer;
        ~AskOnTheWayOut() { mAnswer = mThread.testCancel() ? 1 : 0; }
    };
    // -1 stands for "never asked", which keeps a missing answer apart from a plain no.
    std::atomic<int> beforeCancel{-1};
    std::atomic<int> onTheWayOut{-1};
    QxSyncEvent reached;
    BodyThread thread([&](BodyThread& self) {
        beforeCancel = self.testCancel() ? 1 : 0;
        // Must be constructed before the sleep, so that its destructor runs while the cancellation
        // unwinds run().
        AskOnTheWayOut ask{self, onTheWayOut};
        reached.set();
        QxThread::sleep(60000);
    });
    ASSERT_EQ(thread.start(), 0);
    reached.wait();
    EXPECT_EQ(thread.cancel(), 0);
    EXPECT_EQ(thread.join(), 0);
    EXPECT_EQ(beforeCancel, 0);
    EXPECT_EQ(onTheWayOut, 1);
    EXPECT_EQ(thread.mCleanups, 1);
}

TEST(Thread, CancelRacingTheStartOfAWaitIsNeverLost)
{
    for (int round = 0; round < 300; ++round) {
        QxSyncEvent neverSet;
        // No event marks the body as reached here, on purpose: over the rounds the cancellation
        // may arrive before run(), just ahead of the wait or inside it. The exit hook must run
        // once in any of these cases.
        BodyThread thread([&](BodyThread&) { neverSet.wait(); });
        ASSERT_EQ(thread.start(), 0);
        EXPECT_EQ(thread.cancel(), 0);
        EXPECT_EQ(thread.join(), 0);
        ASSERT_EQ(thread.mCleanups, 1) << "round " << round;
    }
}

TEST(Thread, ThreadThatReturnsIsJoinedOnceWithoutTheExitHook)
{
    std::atomic<int> runs{0};
    BodyThread thread([&](BodyThread&) { ++runs; });
    ASSERT_EQ(thread.start(), 0);
    EXPECT_EQ(thread.join(), 0);
    EXPECT_EQ(thread.join(), -1);
    // Joining does not make the object reusable; another run needs a new object.
    EXPECT_EQ(thread.start(), EBUSY) << "an object runs one thread";
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(thread.mCleanups, 0);

    BodyThread neverStarted([](BodyThread&) {});
    // With no thread to act on, the first calls report ESRCH. The cancel() still counts as made,
    // so the second one returns -1.
    EXPECT_EQ(neverStarted.cancel(), ESRCH);
    EXPECT_EQ(neverStarted.join(), ESRCH);
    EXPECT_EQ(neverStarted.cancel(), -1);
}

TEST(Thread, ThreadEndingItselfInsideRunRunsTheExitHook)
{
    // Leaving through pthread_exit() counts as an early end, so the hook runs as it does after a
    // cancellation, unlike after a normal return.
    BodyThread thread([](BodyThread&) { pthread_exit(nullptr); });
    ASSERT_EQ(thread.start(), 0);
    EXPECT_EQ(thread.join(), 0);
    EXPECT_EQ(thread.mCleanups, 1);
}

TEST(Thread, DestroyingAWaitingThreadCancelsAndJoinsIt)
{
    // Leaves stopping to the base destructor, which is sound only once run() has been entered and when run()
    // no longer touches the object's members.
    class Waiter : public QxThread
    {
    public:
        Waiter(QxSyncEvent& entered, QxSyncEvent& event, std::atomic<bool>& woke)
            : mEntered(entered), mEvent(event), mWoke(woke)
        {}

    protected:
        void run() override
        {
            // The references are copied to locals because the Waiter part of the object may
            // already be destroyed when the thread is cancelled in its wait.
            QxSyncEvent& event = mEvent;
            std::atomic<bool>& woke = mWoke;
            // Must follow the copies: once this event is set, the test goes on to delete the
            // object.
            mEntered.set();
            event.wait();
            woke = true;
        }

    private:
        QxSyncEvent& mEntered;
        QxSyncEvent& mEvent;
        std::atomic<bool>& mWoke;
    };

    QxSyncEvent entered;
    QxSyncEvent neverSet;
    std::atomic<bool> woke{false};
    auto* waiter = new Waiter(entered, neverSet, woke);
    ASSERT_EQ(waiter->start(), 0);
    entered.wait();
    delete waiter;
    EXPECT_FALSE(woke);
}

TEST(Thread, SleepLastsItsMillisecondsOnAnyThread)
{
    using namespace std::chrono;
    struct Case
    {
        unsigned sleep;
        milliseconds atLeast;
        milliseconds below;
    };
    // 1100 ms goes past a full second, so a sleep that honoured only the part below one second
    // would return after 100 ms and fail. The upper bounds are wide to allow for a busy machine.
    const Case cases[] = {{0, 0ms, 50ms}, {30, 30ms, 2000ms}, {1100, 1100ms, 3000ms}};
    for (const Case& c : cases) {
        // The same measurement runs on the test's thread and on a QxThread, since sleep() must
        // work on both.
        auto measure = [&] {
            const auto start = steady_clock::now();
            QxThread::sleep(c.sleep);
            return duration_cast<milliseconds>(steady_clock::now() - start);
        };
        const milliseconds onMain = measure();
        milliseconds onEngineThread{};
        BodyThread thread([&](BodyThread&) { onEngineThread = measure(); });
        ASSERT_EQ(thread.start(), 0);
        ASSERT_EQ(thread.join(), 0);
        for (milliseconds slept : {onMain, onEngineThread}) {
            EXPECT_GE(slept, c.atLeast) << c.sleep;
            EXPECT_LT(slept, c.below) << c.sleep;
        }
    }
}
