#include "support/TempDir.h"

#include "application/loading/QxImageLoadHandle.h"
#include "application/loading/QxLoadQueue.h"
#include "application/loading/QxLoadRequester.h"
#include "application/loading/QxLoadWorker.h"
#include "application/loading/QxResourceAccessHolder.h"
#include "application/loading/QxResourceAccessRegistry.h"
#include "application/loading/QxResourceCallback.h"
#include "application/loading/QxResourceLoadRequest.h"
#include "foundation/QxDataBuffer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// What an image loader heard: "status path bytes" per report.
class RecordingCallback : public QxResourceCallback
{
public:
    void onResourceLoaded(int status, const std::string& path, QxRefPtr<QxDataBuffer>& data) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::string bytes =
            data ? std::string(reinterpret_cast<const char*>(data->getData()), data->getSize()) : "?";
        mReports.push_back(std::to_string(status) + " " + path + " " + bytes);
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
