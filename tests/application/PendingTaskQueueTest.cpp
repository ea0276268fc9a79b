/*
 * Checks when posted tasks run, in which order, and how they are cancelled, first through a viewer
 * and then on a bare queue. The tasks wrap lambdas that record into locals of the test, so the
 * records show the order of execution. The viewer tests call runPendingTasks by hand and draw no
 * frame, while the queue test drives beginStep, runPass and endStep itself. The last test posts
 * from three threads while the main thread keeps running passes.
 */
#include "application/loading/QxPendingTask.h"
#include "loadthreads/QxPendingTaskQueue.h"
#include "support/TestEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using QxEngine::QxViewer;

namespace {

class FunctionTask : public QxPendingTask
{
public:
    explicit FunctionTask(std::function<void()> work) : mWork(std::move(work)) {}
    void run() override { mWork(); }

private:
    std::function<void()> mWork;
};

QxRefPtr<QxPendingTask> task(std::function<void()> work)
{
    return QxRefPtr<QxPendingTask>(new FunctionTask(std::move(work)));
}

const std::string mscTwoDatasets = datasetsXml({{"first", {"ground", "roofs"}}, {"second", {"water"}}});

} // namespace

TEST(PendingTaskQueue, PendingTasksRunInOrderBeforeTheNextFrame)
{
    TestEngine engine(mscTwoDatasets);
    QxViewer& viewer = engine.viewer();
    std::vector<std::string> ran;
    // Kept in a variable because cancel takes the plain pointer of a task that has already been
    // posted.
    QxRefPtr<QxPendingTask> cancelled = task([&] { ran.push_back("cancelled"); });
    viewer.postTask(task([&] {
        ran.push_back("a");
        // Posted by a running task on the main thread: runs at once.
        viewer.postTask(task([&] { ran.push_back("nested"); }));
        // Posted from another thread meanwhile: waits for the next run.
        std::thread other([&] { viewer.postTask(task([&] { ran.push_back("other thread"); })); });
        // Joining inside the task makes sure the foreign post lands while the pass is still
        // running.
        other.join();
    }));
    viewer.postTask(cancelled);
    viewer.postTask(task([&] { ran.push_back("b"); }));
    viewer.postTask(nullptr);
    viewer.getPendingTasks()->cancel(cancelled.get());
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(viewer.hasPendingWork());

    viewer.runPendingTasks();
    // The nested task overtakes "b", which was posted earlier, because it runs inside the call
    // that posts it.
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "nested", "b"}));
    EXPECT_TRUE(viewer.hasPendingWork());
    viewer.runPendingTasks();
    EXPECT_EQ(ran.back(), "other thread");
    EXPECT_FALSE(viewer.hasPendingWork());
}

TEST(PendingTaskQueue, TasksMayAskForTheLoadingStateAndCancelTasksWhileTheyRun)
{
    QxViewer viewer;
    viewer.runPendingTasks();
    int counts[4] = {};
    std::vector<std::string> ran;
    QxRefPtr<QxPendingTask> later = task([&] { ran.push_back("later"); });
    viewer.postTask(task([&] {
        ran.push_back("first");
        viewer.getLoadingStatus(counts[0], counts[1], counts[2], counts[3]);
        viewer.hasPendingWork();
        // This task was posted before the run began, so the cancel has to reach what the pass in
        // progress would otherwise run next.
        viewer.getPendingTasks()->cancel(later.get());
    }));
    viewer.postTask(later);
    viewer.runPendingTasks();
    // A second run shows that the cancelled task was dropped and not merely put off.
    viewer.runPendingTasks();
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
    EXPECT_EQ(counts[0], 0);
    EXPECT_FALSE(viewer.hasPendingWork());
}

TEST(PendingTaskQueue, TheStepIsNotReenteredAndADestroyedQueueRunsWhatIsPostedAtOnce)
{
    QxEngine::QxPendingTaskQueue queue;
    std::vector<std::string> ran;
    queue.post(task([&] { ran.push_back("pending"); }));
    ASSERT_TRUE(queue.beginStep());
    EXPECT_FALSE(queue.beginStep());
    // The first pass runs the one waiting task and returns true; the second finds nothing left and
    // returns false.
    EXPECT_TRUE(queue.runPass());
    EXPECT_FALSE(queue.runPass());
    queue.endStep();
    EXPECT_FALSE(queue.isStepOpen());

    queue.post(task([&] { ran.push_back("dropped"); }));
    queue.beginDestroying();
    // Drops the waiting task without running it, so "dropped" never shows up in the records.
    queue.clear();
    queue.post(task([&] { ran.push_back("at once"); }));
    EXPECT_EQ(ran, (std::vector<std::string>{"pending", "at once"}));
    EXPECT_EQ(queue.getCount(), 0u);
}

// Other threads post while the main thread runs pass after pass: every task runs once, on the main thread,
// and under ThreadSanitizer no post may race with the pass (a post asks whether the pass is running).
TEST(PendingTasksFromAnyThread, RunOnceEachOnTheMainThreadWhilePassesRun)
{
    QxViewer viewer;
    const std::thread::id mainThread = std::this_thread::get_id();
    const int perThread = 2000;
    std::atomic<int> ran{0};
    std::atomic<int> offMainThread{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < 3; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; i < perThread; ++i) {
                viewer.postTask(task([&] {
                    if (std::this_thread::get_id() != mainThread)
                        offMainThread.fetch_add(1);
                    ran.fetch_add(1);
                }));
            }
        });
    }
    const int expected = 3 * perThread;
    // The time limit turns a lost task into a failed count instead of an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ran.load() < expected && std::chrono::steady_clock::now() < deadline)
        viewer.runPendingTasks();
    for (std::thread& poster : posters)
        poster.join();
    // With the posters joined nothing new can arrive, so this pass takes what is left before the
    // count is compared with 3 * 2000 = 6000.
    viewer.runPendingTasks();
    EXPECT_EQ(ran.load(), expected);
    EXPECT_EQ(offMainThread.load(), 0);
}
