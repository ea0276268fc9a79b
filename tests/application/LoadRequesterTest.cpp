#include "support/TempDir.h"

#include "application/loading/QxIResourceAccessor.h"
#include "application/loading/QxImageLoadHandle.h"
#include "application/loading/QxLoadQueue.h"
#include "application/loading/QxLoadRequester.h"
#include "application/loading/QxLoadThread.h"
#include "application/loading/QxLoadWorker.h"
#include "application/loading/QxResourceAccessHolder.h"
#include "application/loading/QxResourceAccessRegistry.h"
#include "application/loading/QxResourceCallback.h"
#include "application/loading/QxResourceLoadRequest.h"
#include "buffers/QxDataBuffer.h"
#include "threads/QxSyncEvent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string describeReport(int status, const std::string& path, const QxRefPtr<QxDataBuffer>& data)
{
    std::string bytes = data ? std::string(reinterpret_cast<const char*>(data->getData()), data->getSize()) : "?";
    return std::to_string(status) + " " + path + " " + bytes;
}

// What an image loader heard: "status path bytes" per report.
class RecordingCallback : public QxResourceCallback
{
public:
    void onResourceLoaded(int status, const std::string& path, QxRefPtr<QxDataBuffer>& data) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mReports.push_back(describeReport(status, path, data));
    }
    std::vector<std::string> reports()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mReports;
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mReports;
};

struct Loader
{
    TempDir dir;
    QxResourceAccessRegistry registry;
    QxResourceAccessHolder access;
    QxLoadQueue queue;
    QxLoadRequester requester{&queue};
    QxLoadWorker worker{&queue, {}, {}};
    RecordingCallback images;
    std::string icon = dir.write("icon.png", "PNG");

    Loader() { access.setRegistry(&registry); }
};

// Reports kept apart from the callbacks that make them, so that a test can free a callback and still see
// whether anything reached it afterwards.
class ReportLog
{
public:
    void add(const std::string& entry)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mEntries.push_back(entry);
    }
    std::vector<std::string> entries()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mEntries;
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mEntries;
};

// Logs "status path bytes". With a gate it first signals mReporting and waits for the gate, so that a
// test can act while a load thread is inside the report.
class LoggingCallback : public QxResourceCallback
{
public:
    explicit LoggingCallback(ReportLog& log, QxSyncEvent* gate = nullptr) : mLog(log), mGate(gate) {}
    void onResourceLoaded(int status, const std::string& path, QxRefPtr<QxDataBuffer>& data) override
    {
        if (mGate) {
            mReporting.set();
            mGate->wait();
        }
        mLog.add(describeReport(status, path, data));
    }

    QxSyncEvent mReporting;

private:
    ReportLog& mLog;
    QxSyncEvent* mGate;
};

// The registry's accessors behind a gate: the read of a path ending in "held.png" signals mStarted and waits
// for mRelease, so that a test can act while a load thread is inside the read.
class GatedAccess : public QxResourceAccessHolder, public QxIResourceAccessor
{
public:
    QxIResourceAccessor* getAccessor(int) override { return this; }
    int load(const std::string& path, QxDataBuffer& buffer) override
    {
        const std::string gated = "held.png";
        if (path.size() >= gated.size() && path.compare(path.size() - gated.size(), gated.size(), gated) == 0) {
            mStarted.set();
            mRelease.wait();
        }
        QxIResourceAccessor* accessor =
            QxResourceAccessHolder::getAccessor(QxResourceAccessRegistry::getKindForPath(path, false));
        return accessor ? accessor->load(path, buffer) : eLoadFailed;
    }
    int load(const std::string&, int, int, QxDataBuffer&) override { return eLoadFailed; }
    bool exists(const std::string&) override { return false; }
    void cancel() override {}

    QxSyncEvent mStarted;
    QxSyncEvent mRelease;
};

bool waitUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A requester whose queue one real load thread serves. Tests leave it idle (waitIdle) before their callbacks
// go: stopping clears what is still queued, which reports to them.
struct ThreadedLoader
{
    TempDir dir;
    QxResourceAccessRegistry registry;
    GatedAccess access;
    QxLoadQueue queue;
    QxLoadRequester requester{&queue};
    QxLoadThread thread{&queue, std::make_unique<QxLoadWorker>(&queue, std::vector<int>{}, std::vector<int>{})};
    std::string icon = dir.write("icon.png", "PNG");
    std::string held = dir.write("held.png", "HELD");

    ThreadedLoader()
    {
        access.setRegistry(&registry);
        EXPECT_EQ(thread.start(), 0);
    }
    ~ThreadedLoader()
    {
        access.mRelease.set();
        thread.setStopRequested(true);
        queue.clear();
        queue.wake();
        thread.join();
    }

    QxRefPtr<QxResourceLoadRequest> post(QxResourceCallback& callback, const std::string& path)
    {
        return requester.post(&callback, path, &access);
    }
    // Nothing queued and nothing running.
    bool waitIdle()
    {
        return waitUntil([this] { return queue.size() == 0 && !thread.getWorker()->isBusy(); });
    }
};

} // namespace

TEST(LoadRequester, PostsLoadsOnlyWithATargetAndAName)
{
    Loader loader;
    EXPECT_EQ(loader.requester.post(nullptr, loader.icon, &loader.access), nullptr);
    EXPECT_EQ(loader.requester.post(&loader.images, "", &loader.access), nullptr);
    EXPECT_EQ(loader.queue.size(), 0u);

    QxRefPtr<QxResourceLoadRequest> first = loader.requester.post(&loader.images, loader.icon, &loader.access);
    QxRefPtr<QxResourceLoadRequest> second = loader.requester.post(&loader.images, "/missing.png", &loader.access);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getKind(), QxLoadRequest::eResource);
    EXPECT_EQ(loader.queue.size(), 2u);

    // Withdrawing without removal only answers whether it is queued.
    EXPECT_TRUE(loader.requester.cancel(first.get(), false));
    EXPECT_EQ(loader.queue.size(), 2u);
    EXPECT_TRUE(loader.requester.cancel(first.get(), true));
    EXPECT_EQ(loader.queue.size(), 1u);
    EXPECT_FALSE(loader.requester.cancel(first.get(), true));
    // A request a load thread has taken is no longer queued.
    QxRefPtr<QxLoadRequest> taken = loader.queue.takeNext({}, {});
    EXPECT_EQ(taken.get(), second.get());
    EXPECT_FALSE(loader.requester.cancel(second.get(), true));
    EXPECT_TRUE(loader.images.reports().empty());
}

TEST(ImageLoadHandle, CancelsQueuedLoadsAndLeavesRunningOnesAlone)
{
    struct Case
    {
        const char* what;
        bool runFirst;     // a load thread ran the load before the cancel
        bool cancel;       // the caller cancels (twice), or just releases the handle
        bool clearQueue;   // the engine then clears the queue
        bool runAfterward; // a load thread then takes what is queued
        std::vector<std::string> reports;
        unsigned queuedAfterCancel;
    };
    const Case cases[] = {
        {"cancelled while queued", false, true, false, true, {"2 @ "}, 0},
        {"cancelled after it ran", true, true, false, false, {"1 @ PNG"}, 0},
        {"released without cancel: still loads", false, false, false, true, {"1 @ PNG"}, 1},
        {"released, then the queue is cleared", false, false, true, true, {"2 @ "}, 1},
    };
    for (const Case& c : cases) {
        Loader loader;
        QxEngine::QxRefPtr<QxEngine::QxImageLoadHandle> handle = new QxEngine::QxImageLoadHandle(
            loader.requester.post(&loader.images, loader.icon, &loader.access).get());
        if (c.runFirst) {
            EXPECT_TRUE(loader.worker.runOne()) << c.what;
        }
        if (c.cancel) {
            handle->cancel();
            handle->cancel();
        }
        // The report of a cancel is made before cancel() returns.
        std::vector<std::string> expected = c.reports;
        for (std::string& report : expected)
            report.replace(report.find('@'), 1, loader.icon);
        if (c.cancel) {
            EXPECT_EQ(loader.images.reports(), expected) << c.what;
        }
        EXPECT_EQ(loader.queue.size(), c.queuedAfterCancel) << c.what;
        handle = nullptr;
        if (c.clearQueue)
            loader.queue.clear();
        if (c.runAfterward)
            while (loader.worker.runOne()) {
            }
        EXPECT_EQ(loader.images.reports(), expected) << c.what;
    }
}

TEST(ImageLoadHandle, ReportsAFailedReadAndIgnoresANullLoad)
{
    Loader loader;
    QxEngine::QxRefPtr<QxEngine::QxImageLoadHandle> missing = new QxEngine::QxImageLoadHandle(
        loader.requester.post(&loader.images, loader.dir.file("missing.png"), &loader.access).get());
    QxEngine::QxRefPtr<QxEngine::QxImageLoadHandle> none = new QxEngine::QxImageLoadHandle(nullptr);
    none->cancel();
    EXPECT_TRUE(loader.worker.runOne());
    missing->cancel();
    ASSERT_EQ(loader.images.reports().size(), 1u);
    EXPECT_EQ(loader.images.reports()[0].substr(0, 2), "0 ");
}

TEST(ResourceLoadThreads, ALoadThreadReportsReadAndFailedLoads)
{
    ThreadedLoader loader;
    ReportLog log;
    LoggingCallback images(log);
    const std::string missing = loader.dir.file("missing.png");
    QxRefPtr<QxResourceLoadRequest> read = loader.post(images, loader.icon);
    QxRefPtr<QxResourceLoadRequest> failed = loader.post(images, missing);
    ASSERT_TRUE(waitUntil([&] { return log.entries().size() == 2; }));
    ASSERT_TRUE(loader.waitIdle());
    EXPECT_EQ(log.entries()[0], "1 " + loader.icon + " PNG");
    EXPECT_EQ(log.entries()[1].substr(0, missing.size() + 2), "0 " + missing);
    // Done: a cancel reports nothing more.
    read->cancel(true);
    failed->cancel(false);
    EXPECT_EQ(log.entries().size(), 2u);
}

TEST(ResourceLoadThreads, CancelWhileQueuedReportsOnceAndTakesTheRequestOutOfTheQueue)
{
    for (bool remove : {true, false}) {
        SCOPED_TRACE(remove ? "cancel(true)" : "cancel(false)");
        ThreadedLoader loader;
        ReportLog log;
        LoggingCallback images(log);
        // The load thread is held inside a first read, so the second one stays queued.
        QxRefPtr<QxResourceLoadRequest> running = loader.post(images, loader.held);
        ASSERT_TRUE(loader.access.mStarted.wait());
        QxRefPtr<QxResourceLoadRequest> queued = loader.post(images, loader.icon);
        ASSERT_EQ(loader.queue.size(), 1u);

        queued->cancel(remove);
        EXPECT_EQ(log.entries(), (std::vector<std::string>{"2 " + loader.icon + " "}));
        // Left queued it would never run, yet keep the loading busy and its callback's owner waiting.
        EXPECT_EQ(loader.queue.size(), 0u);
        EXPECT_EQ(queued->getRefCount(), 1);
        queued->cancel(remove);

        loader.access.mRelease.set();
        ASSERT_TRUE(loader.waitIdle());
        EXPECT_EQ(log.entries(),
                  (std::vector<std::string>{"2 " + loader.icon + " ", "1 " + loader.held + " HELD"}));
    }
}

TEST(ResourceLoadThreads, CancelWhileTheReadRunsSilencesTheRequestSoItsCallbackMayGo)
{
    ThreadedLoader loader;
    ReportLog log;
    auto images = std::make_unique<LoggingCallback>(log);
    QxRefPtr<QxResourceLoadRequest> request = loader.post(*images, loader.held);
    ASSERT_TRUE(loader.access.mStarted.wait());

    request->cancel(true);
    EXPECT_TRUE(request->isCancelled());
    // The owner frees its callback as soon as the cancel returns; the read then ends.
    images.reset();
    loader.access.mRelease.set();
    ASSERT_TRUE(loader.waitIdle());
    EXPECT_TRUE(log.entries().empty());
}

TEST(ResourceLoadThreads, CancelDuringTheReportReturnsOnlyOnceTheReportIsOver)
{
    ThreadedLoader loader;
    ReportLog log;
    QxSyncEvent gate;
    LoggingCallback images(log, &gate);
    QxRefPtr<QxResourceLoadRequest> request = loader.post(images, loader.icon);
    ASSERT_TRUE(images.mReporting.wait());

    std::thread canceller([&] {
        request->cancel(true);
        log.add("cancel returned");
    });
    // Time for a cancel that does not wait to return while the report is still held.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gate.set();
    canceller.join();
    ASSERT_TRUE(loader.waitIdle());
    EXPECT_EQ(log.entries(), (std::vector<std::string>{"1 " + loader.icon + " PNG", "cancel returned"}));
}

TEST(LoadRequester, ACallbackMayCancelItsOwnRequest)
{
    // Run on the calling thread, as the viewer does without load threads.
    class SelfCancelling : public QxResourceCallback
    {
    public:
        void onResourceLoaded(int status, const std::string& path, QxRefPtr<QxDataBuffer>& data) override
        {
            mReports.push_back(describeReport(status, path, data));
            mRequest->cancel(true);
        }
        QxRefPtr<QxResourceLoadRequest> mRequest;
        std::vector<std::string> mReports;
    };
    Loader loader;
    SelfCancelling callback;
    callback.mRequest = loader.requester.post(&callback, loader.icon, &loader.access);
    EXPECT_TRUE(loader.worker.runOne());
    EXPECT_TRUE(callback.mRequest->isCancelled());
    EXPECT_EQ(callback.mReports, (std::vector<std::string>{"1 " + loader.icon + " PNG"}));
    callback.mRequest = nullptr;
}
