#include "application/EngineTestSupport.h"

#include "Renderer/QxTexture2D.h"
#include "application/QxUriTextureRequest.h"
#include "application/TempDir.h"
#include "platform/Image.h"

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
