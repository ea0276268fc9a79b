/*
 * Checks that file reads queued through the loader reach the right callback, or nobody. A request
 * goes onto the viewer's load queue, a worker's runOne performs the read, and runPendingTasks on
 * the main thread then calls the callback, so a test can cancel or drop a read between these
 * stages. Recorder writes each call into a log that the tests compare. The second test replaces
 * the stepped worker with a real thread and destroys the loader while reads may still be under
 * way.
 */
#include "support/TempDir.h"
#include "support/TestEngine.h"

#include "application/QxFileLoadHandle.h"
#include "application/QxFileLoader.h"
#include "application/loading/QxLoadQueue.h"
#include "application/loading/QxLoadWorker.h"
#include "foundation/QxBinaryBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using QxEngine::QxFileLoadRequest;

// Records "name outcome bytes" per call; called on the main thread only.
class Recorder : public QxEngine::QxIFileLoadCallback
{
public:
    Recorder(std::vector<std::string>* log, const char* name) : mLog(log), mName(name) {}
    void onFileLoaded(int outcome, const QxFileLoadRequest& request,
                      const QxEngine::QxRefPtr<QxEngine::QxBinaryBuffer>& data) override
    {
        EXPECT_EQ(request.mCallback.get(), this);
        // A failed read must still pass a buffer object, since data is dereferenced unchecked;
        // only its bytes may be null. Length 0 then leaves the tail empty, as in "missing 2 ".
        mLog->push_back(mName + " " + std::to_string(outcome) + " " +
                        std::string(data->getData() ? data->getData() : "", data->getLength()));
    }

private:
    std::vector<std::string>* mLog;
    std::string mName;
};

QxFileLoadRequest requestOf(const std::string& path, std::vector<std::string>* log, const char* name)
{
    // The recorder keeps a bare pointer to the log, so the log must outlive the last delivery.
    return {path, new Recorder(log, name)};
}

} // namespace

TEST(FileLoader, AnswersEachReadThroughItsOwnCallback)
{
    TempDir dir;
    const std::string icon = dir.write("icon.png", "PNG");
    TestEngine engine(datasetsXml({{"d", {"a"}}}));
    QxEngine::QxFileLoader* loader = engine.engine().getFileLoader();
    ASSERT_EQ(loader, engine.engine().getFileLoader());
    std::vector<std::string> log;

    // A request without a callback or without a path is refused with a null handle and leaves
    // nothing queued, as the count of 3 below confirms.
    EXPECT_EQ(loader->loadAsync({icon, nullptr}), nullptr);
    EXPECT_EQ(loader->loadAsync(requestOf("", &log, "none")), nullptr);
    ASSERT_NE(loader->load(icon), nullptr);
    EXPECT_EQ(loader->load(icon)->getLength(), 3u);
    EXPECT_EQ(loader->load(dir.file("missing.png")), nullptr);

    // Two reads of one path, one cancelled while queued, one of a missing file.
    auto first = loader->loadAsync(requestOf(icon, &log, "first"));
    auto cancelled = loader->loadAsync(requestOf(icon, &log, "cancelled"));
    auto second = loader->loadAsync(requestOf(icon, &log, "second"));
    auto missing = loader->loadAsync(requestOf(dir.file("missing.png"), &log, "missing"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    cancelled->cancel();
    cancelled->cancel();
    QxLoadQueue* queue = engine.viewer().getLoadQueue();
    // Four reads were queued and one cancelled: the cancel takes its read out at once, and
    // repeating it takes out nothing more.
    EXPECT_EQ(queue->size(), 3u);
    QxLoadWorker worker(queue, {}, {});
    while (worker.runOne()) {
    }
    // Results wait for the main thread's task step.
    EXPECT_TRUE(log.empty());
    engine.viewer().runPendingTasks();
    // Sorted because the order of the answers is not what is checked here.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"first 0 PNG", "missing 2 ", "second 0 PNG"}));

    // A read whose result already waits, cancelled before delivery, is not told either.
    log.clear();
    auto late = loader->loadAsync(requestOf(icon, &log, "late"));
    EXPECT_TRUE(worker.runOne());
    late->cancel();
    engine.viewer().runPendingTasks();
    EXPECT_TRUE(log.empty());

    // The engine's queue dropping a read tells its callback.
    loader->loadAsync(requestOf(icon, &log, "dropped"));
    queue->clear();
    engine.viewer().runPendingTasks();
    EXPECT_EQ(log, std::vector<std::string>{"dropped 1 "});
}

TEST(FileLoader, DestroyedWithReadsQueuedAndRunningCallsNoOneAfterwards)
{
    TempDir dir;
    const std::string icon = dir.write("icon.png", std::string(1 << 16, 'x'));
    // The pause before the destruction grows from 0 to 950 microseconds over the rounds, so that
    // the loader goes at different points of the reads.
    for (int round = 0; round < 20; ++round) {
        TestEngine engine(datasetsXml({{"d", {"a"}}}));
        QxLoadQueue* queue = engine.viewer().getLoadQueue();
        std::vector<std::string> log;
        auto loader = std::make_unique<QxEngine::QxFileLoader>(&engine.engine());
        for (int i = 0; i < 8; ++i)
            ASSERT_NE(loader->loadAsync(requestOf(icon, &log, "read")), nullptr);
        // A load thread takes reads while the loader goes.
        std::atomic<bool> stop{false};
        std::thread thread([&] {
            QxLoadWorker worker(queue, {}, {});
            while (!stop.load())
                worker.runOne();
        });
        std::this_thread::sleep_for(std::chrono::microseconds(50 * round));
        loader.reset();
        // Calls made while the destructor runs are allowed; this count is the baseline that must
        // not grow.
        const size_t told = log.size();
        stop.store(true);
        // Joined before the tasks run, so that a read which ended late has had its chance to post
        // a result.
        thread.join();
        engine.viewer().runPendingTasks();
        EXPECT_EQ(log.size(), told) << "round " << round;
        EXPECT_EQ(queue->size(), 0u);
    }
}
