#include "support/ImageFiles.h"
#include "support/TestEngine.h"

#include "application/QxImageProvider.h"
#include "application/loading/QxImageLoadHandle.h"
#include "application/loading/QxLoadQueue.h"
#include "images/QxImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <string>
#include <vector>

namespace {

// An engine whose viewer has no load threads (unless asked for): each update runs one queued load on the
// main thread and then hands the results over.
struct ImageEngine
{
    explicit ImageEngine(int loadThreads = 0)
        : engine(datasetsXml({{"first", {"floors"}}}),
                 "<flags><flag name=\"loadThreads\" value=\"" + std::to_string(loadThreads) + "\"/></flags>")
    {
        // The load threads (or the main thread's worker) start with the dataset's scene.
        testing::internal::CaptureStdout();
        EXPECT_EQ(engine.viewer().loadDataset(0), 0);
        for (int i = 0; i < 3; ++i) {
            engine.context().update();
            engine.context().render();
        }
        testing::internal::GetCapturedStdout();
    }

    QxEngine::QxImageProvider& provider() { return *engine.engine().getImageProvider(); }
    // Updates until nothing is queued.
    void runLoads()
    {
        for (int i = 0; i < 20 && engine.viewer().getLoadQueue()->size() != 0; ++i)
            engine.viewer().update();
        engine.viewer().update();
    }
    // What a name's results are, in order: the image's width, or 0 for an empty result.
    std::vector<int> take(const std::string& name)
    {
        std::vector<int> widths;
        QxRefPtr<QxEngine::QxImage> image;
        while (provider().takeImage(name, image))
            widths.push_back(image ? image->getWidth() : 0);
        return widths;
    }

    TestEngine engine;
    TempDir dir;
};

} // namespace

// Images are read and decoded in the background and handed over at the next update, one result for each
// request, by the name's extension as the image file loader reads them; what is not an image of that kind
// gives an empty result.
TEST(ImageProvider, RequestedImagesAreDecodedAndHandedOverAtTheNextUpdate)
{
    ImageEngine fixture;
    const std::string png = fixture.dir.write("grey.png", ImageFiles::smallPng());
    const std::string jpeg =
        fixture.dir.write("grey.jpg", ImageFiles::makeJpeg(4, 5, 1, std::vector<uint8_t>(20, 0x80)));
    const std::string misnamed = fixture.dir.write("png.jpg", ImageFiles::smallPng());
    const std::string other = fixture.dir.write("grey.gif", ImageFiles::smallPng());
    const std::string missing = fixture.dir.file("missing.png");
    struct Case
    {
        const char* what;
        std::string name;
        int requests;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {"a PNG", png, 1, {3}},
        {"a JPEG", jpeg, 1, {4}},
        {"asked twice: two results", png, 2, {3, 3}},
        {"PNG bytes named as a JPEG", misnamed, 1, {0}},
        {"an extension no reader takes", other, 1, {0}},
        {"a file that is not there", missing, 1, {0}},
    };
    QxEngine::QxImageProvider& provider = fixture.provider();
    EXPECT_EQ(fixture.engine.engine().getImageProvider(), &provider);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < c.requests; ++i)
            EXPECT_NE(provider.requestImage(c.name), nullptr);
        EXPECT_EQ(provider.getPendingCount(), unsigned(c.requests));
        // Nothing before an update has handed it over.
        EXPECT_EQ(fixture.take(c.name), std::vector<int>{});
        fixture.runLoads();
        EXPECT_EQ(provider.getPendingCount(), 0u);
        EXPECT_EQ(fixture.take(c.name), c.widths);
    }
    // An empty name queues nothing.
    EXPECT_EQ(provider.requestImage(""), nullptr);
    EXPECT_EQ(fixture.engine.viewer().getLoadQueue()->size(), 0u);
    EXPECT_EQ(provider.getPendingCount(), 0u);
}

// A handle abandons its load: a queued load leaves the queue and its result is empty; a handle released
// without cancel lets its load run. Closing withdraws what is left and refuses what comes after.
TEST(ImageProvider, HandlesAbandonLoadsAndClosingWithdrawsTheRest)
{
    ImageEngine fixture;
    QxEngine::QxImageProvider& provider = fixture.provider();
    const std::string png = fixture.dir.write("grey.png", ImageFiles::smallPng());
    QxLoadQueue& queue = *fixture.engine.viewer().getLoadQueue();

    QxEngine::QxRefPtr<QxEngine::QxImageLoadHandle> cancelled = provider.requestImage(png);
    QxEngine::QxRefPtr<QxEngine::QxImageLoadHandle> released = provider.requestImage(png);
    ASSERT_NE(cancelled, nullptr);
    ASSERT_EQ(queue.size(), 2u);
    cancelled->cancel();
    EXPECT_EQ(queue.size(), 1u);
    released = nullptr;
    fixture.runLoads();
    // The cancelled request's empty result came first, with the cancel.
    EXPECT_EQ(fixture.take(png), (std::vector<int>{0, 3}));
    EXPECT_EQ(provider.getPendingCount(), 0u);

    QxEngine::QxRefPtr<QxEngine::QxImageLoadHandle> left = provider.requestImage(png);
    ASSERT_EQ(queue.size(), 1u);
    provider.close();
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_EQ(provider.getPendingCount(), 0u);
    EXPECT_EQ(provider.requestImage(png), nullptr);
    fixture.runLoads();
    EXPECT_EQ(fixture.take(png), std::vector<int>{});
    // The handle outlives the provider's loads harmlessly.
    left->cancel();
}

// With a load thread the read and the decoding happen there, and an update after it ended hands the image
// over.
TEST(ImageProvider, ImagesArriveFromLoadThreads)
{
    ImageEngine fixture(1);
    QxEngine::QxImageProvider& provider = fixture.provider();
    const std::string png = fixture.dir.write("grey.png", ImageFiles::smallPng());
    std::vector<QxEngine::QxRefPtr<QxEngine::QxImageLoadHandle>> handles;
    for (int i = 0; i < 4; ++i)
        handles.push_back(provider.requestImage(png));
    std::vector<int> widths;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (widths.size() < 4 && std::chrono::steady_clock::now() < deadline) {
        fixture.engine.viewer().update();
        for (int width : fixture.take(png))
            widths.push_back(width);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(widths, (std::vector<int>{3, 3, 3, 3}));
    EXPECT_EQ(provider.getPendingCount(), 0u);
    // A cancel after the load ended changes nothing.
    handles.front()->cancel();
    fixture.engine.viewer().update();
    EXPECT_EQ(fixture.take(png), std::vector<int>{});
}
