#include "support/TempDir.h"

#include "application/QxEngineContextImpl.h"
#include "application/QxViewer.h"
#include "application/loading/QxLoadQueue.h"
#include "application/loading/QxLoadRequest.h"
#include "application/loading/QxLoadThread.h"
#include "application/loading/QxLoadWorker.h"
#include "loadthreads/QxLoadThreadPool.h"
#include "threads/QxSyncEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the requests of one test did, in the order they ran, and on which thread.
struct RunLog
{
    std::mutex mMutex;
    std::vector<std::string> mNames;
    std::vector<std::string> mThreadNames;
    std::vector<QxThread*> mThreads;

    void record(const std::string& name)
    {
        QxThread* thread = QxThread::getCurrentThread();
        std::lock_guard<std::mutex> lock(mMutex);
        mNames.push_back(name);
        mThreads.push_back(thread);
        mThreadNames.push_back(thread ? thread->getName() : "");
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mNames.size();
    }
};

class TestRequest : public QxLoadRequest
{
public:
    TestRequest(RunLog& log, std::string name, int kind, float priority, QxSyncEvent* gate = nullptr)
        : mLog(log), mName(std::move(name)), mKind(kind), mPriority(priority), mGate(gate)
    {}
    void run() override
    {
        mStarted.set();
        if (mGate)
            mGate->wait();
        mLog.record(mName);
    }
    int getKind() const override { return mKind; }
    float getPriority() const override { return mPriority; }

    QxSyncEvent mStarted;

private:
    RunLog& mLog;
    std::string mName;
    int mKind;
    float mPriority;
    QxSyncEvent* mGate;
};

// The name the operating system keeps for a thread: its first 15 bytes.
std::string osThreadName(const std::string& name)
{
    return name.substr(0, 15);
}

// Threads of this process that the operating system knows by `name` and that have not ended.
int threadsNamed(const std::string& name)
{
    int count = 0;
    std::error_code ignored;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ignored)) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            ++count;
    }
    return count;
}

bool waitUntil(const std::function<bool()>& done)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The load threads of a viewer: with two or more, the last one takes only resource requests and the
// others everything else.
class LoadThreads
{
public:
    LoadThreads(QxLoadQueue& queue, int count) : mQueue(queue)
    {
        for (int i = 0; i < count; ++i) {
            std::vector<int> include;
            std::vector<int> exclude;
            if (count >= 2)
                (i == count - 1 ? include : exclude).push_back(QxLoadRequest::eResource);
            auto worker = std::make_unique<QxLoadWorker>(&queue, include, exclude);
            mThreads.push_back(std::make_unique<QxLoadThread>(&queue, std::move(worker)));
            EXPECT_EQ(mThreads.back()->start(), 0);
        }
    }
    ~LoadThreads() { stop(); }

    // Cleared before the wake, as the viewer does: a clear after the wake resets the event and can leave a
    // thread that had not reached its wait yet waiting for good.
    void stop()
    {
        for (auto& thread : mThreads)
            thread->setStopRequested(true);
        mQueue.clear();
        mQueue.wake();
        for (auto& thread : mThreads)
            thread->join();
        mThreads.clear();
    }

    QxLoadQueue& mQueue;
    std::vector<std::unique_ptr<QxLoadThread>> mThreads;
};

} // namespace

TEST(LoadQueue, TakesTheMostUrgentRequestThatTheKindFilterAccepts)
{
    struct Case
    {
        const char* what;
        std::vector<int> include;
        std::vector<int> exclude;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"no filter: priority order", {}, {}, {"urgent child", "resource", "late child", "text"}},
        {"resource thread", {QxLoadRequest::eResource}, {}, {"resource"}},
        {"other threads", {}, {QxLoadRequest::eResource}, {"urgent child", "late child", "text"}},
        {"include wins over exclude", {QxLoadRequest::eText}, {QxLoadRequest::eText}, {"text"}},
        {"nothing acceptable", {QxLoadRequest::eUriTexture}, {}, {}},
    };
    for (const Case& c : cases) {
        RunLog log;
        QxLoadQueue queue;
        queue.add(new TestRequest(log, "text", QxLoadRequest::eText, 0.0f));
        queue.add(new TestRequest(log, "resource", QxLoadRequest::eResource, 0.5f));
        queue.add(new TestRequest(log, "urgent child", QxLoadRequest::ePagedChild, 1.0f));
        queue.add(nullptr);
        // A take that finds nothing acceptable still sorts; the next add must make the next take sort again.
        EXPECT_FALSE(queue.takeNext({QxLoadRequest::eUriTexture}, {}));
        queue.add(new TestRequest(log, "late child", QxLoadRequest::ePagedChild, 0.2f));

        std::vector<std::string> taken;
        while (QxRefPtr<QxLoadRequest> request = queue.takeNext(c.include, c.exclude)) {
            request->run();
            taken = log.mNames;
        }
        EXPECT_EQ(taken, c.expected) << c.what;
        EXPECT_EQ(queue.size(), 4u - c.expected.size()) << c.what;
    }
}

TEST(LoadThreads, RunQueuedRequestsMostUrgentFirstOnNamedThreads)
{
    RunLog log;
    QxLoadQueue queue;
    LoadThreads threads(queue, 1);
    // The thread is held inside a first request while the others queue up, so their order is the queue's.
    QxSyncEvent gate;
    QxRefPtr<TestRequest> blocker(new TestRequest(log, "blocker", QxLoadRequest::ePagedChild, 0.0f, &gate));
    queue.add(blocker);
    ASSERT_TRUE(blocker->mStarted.wait());
    EXPECT_EQ(threads.mThreads[0]->getWorker()->getCurrentJob().get(), blocker.get());
    EXPECT_TRUE(threads.mThreads[0]->getWorker()->isBusy());
    queue.add(new TestRequest(log, "low", QxLoadRequest::eResource, 0.0f));
    queue.add(new TestRequest(log, "high", QxLoadRequest::ePagedChild, 1.0f));
    queue.add(new TestRequest(log, "middle", QxLoadRequest::eSpatialChild, 0.9f));
    gate.set();

    ASSERT_TRUE(waitUntil([&] { return log.count() == 4; }));
    EXPECT_EQ(log.mNames, (std::vector<std::string>{"blocker", "high", "middle", "low"}));
    for (const std::string& name : log.mThreadNames)
        EXPECT_EQ(name, "Tolvane: LoadThread");
    EXPECT_TRUE(waitUntil([&] { return !threads.mThreads[0]->getWorker()->isBusy(); }));
    EXPECT_EQ(queue.size(), 0u);
}

// A frame in lockstep with a virtual clock holds the load threads: what it queues waits for its end, while a
// worker the main thread runs still takes requests; holds nest.
TEST(LoadThreads, AHeldQueueFeedsNoLoadThreadUntilItsLastRelease)
{
    RunLog log;
    QxLoadQueue queue;
    LoadThreads threads(queue, 1);
    queue.hold();
    queue.hold();
    queue.add(new TestRequest(log, "queued in the frame", QxLoadRequest::ePagedChild, 1.0f));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(log.count(), 0u);
    QxLoadWorker mainThreadWorker(&queue, {}, {});
    queue.add(new TestRequest(log, "run on the main thread", QxLoadRequest::ePagedChild, 2.0f));
    EXPECT_TRUE(mainThreadWorker.runOne());
    queue.release();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(log.count(), 1u);
    queue.release();
    ASSERT_TRUE(waitUntil([&] { return log.count() == 2; }));
    EXPECT_EQ(log.mNames, (std::vector<std::string>{"run on the main thread", "queued in the frame"}));
}

TEST(LoadThreads, LastOfSeveralThreadsIsReservedForResourceRequests)
{
    RunLog log;
    QxLoadQueue queue;
    LoadThreads threads(queue, 3);
    const int rounds = 20;
    for (int i = 0; i < rounds; ++i) {
        queue.add(new TestRequest(log, "resource", QxLoadRequest::eResource, 0.0f));
        queue.add(new TestRequest(log, "child", QxLoadRequest::ePagedChild, 1.0f));
    }
    ASSERT_TRUE(waitUntil([&] { return log.count() == 2 * rounds; }));
    QxThread* resourceThread = threads.mThreads[2].get();
    std::lock_guard<std::mutex> lock(log.mMutex);
    for (size_t i = 0; i < log.mNames.size(); ++i) {
        EXPECT_EQ(log.mThreads[i] == resourceThread, log.mNames[i] == "resource") << i;
    }
}

TEST(LoadThreads, StoppingCancelsQueuedRequestsAndLetsTheRunningOneFinish)
{
    RunLog log;
    QxLoadQueue queue;
    LoadThreads threads(queue, 1);
    QxSyncEvent gate;
    QxRefPtr<TestRequest> running(new TestRequest(log, "running", QxLoadRequest::ePagedChild, 0.0f, &gate));
    QxRefPtr<TestRequest> queued[] = {new TestRequest(log, "a", QxLoadRequest::eResource, 1.0f),
                                      new TestRequest(log, "b", QxLoadRequest::ePagedChild, 2.0f)};
    queue.add(running);
    ASSERT_TRUE(running->mStarted.wait());
    for (auto& request : queued)
        queue.add(request);

    for (auto& thread : threads.mThreads)
        thread->setStopRequested(true);
    queue.wake();
    queue.clear();
    for (auto& request : queued)
        EXPECT_TRUE(request->isCancelled());
    EXPECT_FALSE(running->isCancelled());
    // The join waits for the running request, which is let go from elsewhere.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.set();
    });
    threads.stop();
    opener.join();

    EXPECT_EQ(log.mNames, (std::vector<std::string>{"running"}));
    // The queue only held references: the cancelled requests are released with the caller's.
    for (auto& request : queued)
        EXPECT_EQ(request->getRefCount(), 1);
}

TEST(LoadThreads, IdleThreadsStopWithoutAnyRequest)
{
    RunLog log;
    QxLoadQueue queue;
    const std::string name = osThreadName("Tolvane: LoadThread");
    ASSERT_EQ(threadsNamed(name), 0);
    {
        LoadThreads threads(queue, 2);
        ASSERT_EQ(threadsNamed(name), 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (auto& thread : threads.mThreads)
            EXPECT_FALSE(thread->getWorker()->isBusy());
        EXPECT_EQ(threadsNamed(name), 2) << "an idle thread ended before it was asked to";

        // Asked to stop, both end by themselves, before anyone joins them.
        for (auto& thread : threads.mThreads)
            thread->setStopRequested(true);
        queue.clear();
        queue.wake();
        if (!waitUntil([&] { return threadsNamed(name) == 0; })) {
            ADD_FAILURE() << "idle load threads did not end when asked to stop";
            // Cancelled instead, so that the joins below return.
            for (auto& thread : threads.mThreads)
                thread->cancel();
        }
        for (auto& thread : threads.mThreads)
            EXPECT_EQ(thread->join(), 0);
        threads.mThreads.clear();

        // Nothing takes requests any more: one queued now stays queued.
        queue.add(new TestRequest(log, "late", QxLoadRequest::ePagedChild, 1.0f));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(log.count(), 0u);
        EXPECT_EQ(queue.size(), 1u);
        queue.clear();
    }

    // A thread object deleted by its owner without a stop request stops and joins by itself. The owner is
    // a thread of the test's, so that a destructor that never returns fails the test instead of hanging it.
    // Its own queue, never woken before, so that the thread is truly waiting when it is deleted.
    QxLoadQueue quiet;
    std::future<void> owner = std::async(std::launch::async, [&] {
        auto thread = std::make_unique<QxLoadThread>(
            &quiet, std::make_unique<QxLoadWorker>(&quiet, std::vector<int>{}, std::vector<int>{}));
        ASSERT_EQ(thread->start(), 0);
        EXPECT_EQ(threadsNamed(name), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        thread.reset();
    });
    if (owner.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "deleting an idle load thread did not return";
        // Wakes a destructor that forgot to; one that never asks its thread to stop cannot be helped.
        for (int i = 0; i < 50 && owner.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready; ++i)
            quiet.wake();
        if (owner.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            std::fprintf(stderr, "the load thread's destructor is still waiting for its thread\n");
            std::abort();
        }
    }
    owner.get();
    EXPECT_EQ(threadsNamed(name), 0);
    quiet.add(new TestRequest(log, "after the delete", QxLoadRequest::ePagedChild, 1.0f));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(log.count(), 0u);
}

TEST(LoadThreads, ViewerRunsTheConfiguredThreadsAndStopsThemCancellingWhatIsQueued)
{
    struct Case
    {
        const char* flag;
        int threads;
        bool mainThreadWorker;
    };
    const Case cases[] = {
        {"", 1, false},
        {R"(<flag name="loadThreads" value="0"/>)", 0, true},
        {R"(<flag name="loadThreads" value="1"/>)", 1, false},
        {R"(<flag name="loadThreads" value="3"/>)", 3, false},
        {R"(<flag name="loadThreads" value="-2"/>)", 0, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        QxEngine::QxEngineContextImpl context;
        QxEngine::QxViewer& viewer = *context.getViewer();
        const std::string path =
            dir.write("qx_config.xml", std::string("<qxconfig><flags>") + c.flag + "</flags></qxconfig>");
        ASSERT_EQ(viewer.setupFromConfiguration(path, 0, ""), 0);
        viewer.getLoadThreads()->start(viewer.getConfig());
        ASSERT_EQ(viewer.getLoadThreads()->getCount(), c.threads);
        EXPECT_EQ(viewer.getLoadThreads()->getMainThreadWorker() != nullptr, c.mainThreadWorker);

        RunLog log;
        QxLoadQueue& queue = *viewer.getLoadQueue();
        const int rounds = 10;
        for (int i = 0; i < rounds; ++i) {
            queue.add(new TestRequest(log, "resource", QxLoadRequest::eResource, 0.0f));
            queue.add(new TestRequest(log, "child", QxLoadRequest::ePagedChild, 1.0f));
        }
        if (c.mainThreadWorker) {
            // Without load threads each update runs one request, the most urgent, on the main thread.
            viewer.update();
            EXPECT_EQ(log.mNames, std::vector<std::string>{"child"});
            viewer.update();
            EXPECT_EQ(log.count(), 2u);
            EXPECT_EQ(log.mThreads[0], nullptr);
        } else if (c.threads > 0) {
            ASSERT_TRUE(waitUntil([&] { return log.count() == 2 * rounds; }));
            std::lock_guard<std::mutex> lock(log.mMutex);
            for (size_t i = 0; i < log.mNames.size(); ++i) {
                // With several threads the last runs the resource requests and nothing else.
                if (c.threads > 1) {
                    EXPECT_EQ(log.mThreads[i] == viewer.getLoadThreads()->getThread(c.threads - 1),
                              log.mNames[i] == "resource")
                        << i;
                }
                EXPECT_EQ(log.mThreadNames[i], "Tolvane: LoadThread");
            }
        } else {
            viewer.update();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_EQ(log.count(), 0u);
        }

        // Stopping cancels what is still queued; a running request finishes first. Both are resource
        // requests, so that with several threads the one that could take the queued request is busy.
        QxSyncEvent gate;
        QxRefPtr<TestRequest> running(new TestRequest(log, "running", QxLoadRequest::eResource, 9.0f, &gate));
        QxRefPtr<TestRequest> queued(new TestRequest(log, "queued", QxLoadRequest::eResource, 0.0f));
        queue.add(running);
        if (c.threads > 0) {
            ASSERT_TRUE(running->mStarted.wait());
        }
        queue.add(queued);
        std::thread opener([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            gate.set();
        });
        viewer.getLoadThreads()->stop();
        opener.join();
        EXPECT_EQ(viewer.getLoadThreads()->getCount(), 0);
        EXPECT_EQ(viewer.getLoadThreads()->getMainThreadWorker(), nullptr);
        EXPECT_TRUE(queued->isCancelled());
        EXPECT_EQ(running->isCancelled(), c.threads == 0);
        EXPECT_EQ(queue.size(), 0u);
    }
}
