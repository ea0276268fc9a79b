#include "support/TestEngine.h"

#include "application/QxUriTextureRequest.h"
#include "application/loading/QxLoadQueue.h"
#include "loadthreads/QxLoadThreadPool.h"
#include "platform/drawing/Image.h"
#include "renderer/QxRenderer.h"
#include "support/TempDir.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureBinding.h"
#include "textures/QxTextureLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

using QxEngine::QxViewer;

namespace {

// A 2 x 2 PNG file: red and green on the top row, blue and white below.
std::string writeImage(const TempDir& dir, const std::string& name)
{
    platform::Image image(2, 2);
    const uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (int i = 0; i < 4; ++i)
        std::copy(colours[i], colours[i] + 4, image.pixel(i % 2, i / 2));
    EXPECT_TRUE(platform::writePng(image, dir.file(name)));
    return dir.file(name);
}

} // namespace

// Frames draw a file texture while a load thread reads and decodes its file: the load must build its
// image apart and leave the drawn texture alone until the main thread completes the request, which then
// publishes the pixels together with the tables that describe them.
TEST(TextureLoadThreads, AFileIsDecodedApartAndTheDrawnTextureTakesItWhenItsRequestCompletes)
{
    TempDir dir;
    QxViewer viewer;
    viewer.runPendingTasks();
    const std::string path = writeImage(dir, "tiles.png");
    QxRefPtr<QxTexture2D> drawn(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, path));
    QxRefPtr<QxUriTextureRequest> request(
        new QxUriTextureRequest(path, viewer.getArchiveManager()->getResourceAccess(), &viewer));
    request->setTexture(drawn.get());
    drawn->setLoadJob(request.get());
    drawn->setLoading(true);

    std::atomic<bool> ran{false};
    std::thread loader([&] {
        request->run();
        ran = true;
    });
    // What a frame reads of the texture, unlocked.
    bool untouched = true;
    while (!ran && untouched)
        untouched = !drawn->hasPixels() && drawn->getLevelCount() == 0 &&
                    drawn->getFormat() == QxGraphicsTexture::eFormatEncoded;
    loader.join();
    EXPECT_TRUE(untouched && !drawn->hasPixels()) << "the load thread wrote into the drawn texture";
    EXPECT_TRUE(request->isLoaded());
    EXPECT_EQ(drawn->getLoadJob(), request.get());

    viewer.runPendingTasks();
    EXPECT_EQ(drawn->getLoadJob(), nullptr);
    EXPECT_FALSE(drawn->isLoading());
    EXPECT_FALSE(drawn->isLoadFailed());
    EXPECT_TRUE(viewer.isRedrawRequested());
    ASSERT_EQ(drawn->getFormat(), QxGraphicsTexture::eRGBA8888);
    ASSERT_EQ(drawn->getLevelCount(), 1);
    EXPECT_EQ(drawn->getLevelWidth(0), 2);
    EXPECT_EQ(drawn->getLevelHeight(0), 2);
    ASSERT_EQ(drawn->getData()->getSize(), 16u);
    // Rows bottom first: blue, white, then red, green.
    const std::vector<uint8_t> expected = {0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255};
    EXPECT_EQ(std::vector<uint8_t>(drawn->getLevelData(0), drawn->getLevelData(0) + 16), expected);
}

// A file texture that does not load is asked for once: frames must not read it again and again (which
// keeps the engine from ever going idle) until its texture is updated.
TEST(FileTextureLoads, AFileThatDoesNotLoadIsAskedForOnceUntilItsTextureIsUpdated)
{
    struct Case
    {
        const char* what;
        // Written to the file before the first frame; none when null.
        const char* bytes;
    };
    const Case cases[] = {
        {"no such file", nullptr},
        {"not an image", "\x89PNG but nothing after"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // Without load threads, the frame's update serves one request on the main thread.
        TestEngine engine(datasetsXml({{"d", {"plain"}}}),
                          R"(<flags><flag name="loadThreads" value="0"/></flags>)");
        QxViewer& viewer = engine.viewer();
        ASSERT_EQ(viewer.loadDataset(0), 0);
        viewer.runPendingTasks();
        ASSERT_EQ(viewer.getLoadThreads()->getCount(), 0);
        const std::string path = dir.file("wall.png");
        if (c.bytes)
            dir.write("wall.png", c.bytes);
        QxRefPtr<QxGraphicsTexture> wall(viewer.getTextureLibrary()->getOrLoadTexture("wall", path, ""));
        ASSERT_TRUE(wall && wall->asTexture2D());

        // One tick of the frame loop that draws the texture; how many load requests it left queued.
        auto frame = [&] {
            viewer.update();
            if (viewer.hasPendingWork())
                viewer.runPendingTasks();
            viewer.draw();
            viewer.getRenderer()->enable(wall->asTexture2D(), 0);
            viewer.endFrame();
            return viewer.getLoadQueue()->size();
        };
        unsigned requests = 0;
        for (int i = 0; i < 8; ++i)
            requests += frame();
        EXPECT_EQ(requests, 1u);
        EXPECT_TRUE(wall->isLoadFailed());
        EXPECT_FALSE(wall->isLoading());
        EXPECT_FALSE(wall->hasPixels());
        EXPECT_FALSE(viewer.isRedrawRequested()) << "the engine goes idle";
        EXPECT_FALSE(viewer.hasPendingWork());

        // Updated without an image, once its file is there: it is asked for again, and loads.
        writeImage(dir, "wall.png");
        QxEngine::QxTextureBinding empty(nullptr);
        engine.engine().updateTexture("wall", &empty);
        EXPECT_FALSE(wall->isLoadFailed());
        requests = 0;
        for (int i = 0; i < 4; ++i)
            requests += frame();
        EXPECT_EQ(requests, 1u);
        EXPECT_NE(wall->getRealisation(), nullptr);
        EXPECT_FALSE(wall->isLoadFailed());
    }
}
