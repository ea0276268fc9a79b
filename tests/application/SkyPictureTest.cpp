// Datasets with a sky cube and a background gradient, drawn by the viewer through the OpenGL ES 2 renderer
// on Mesa (headless EGL). With the sky, the gradient lies behind it and the loaded cube covers every pixel
// (the frame no longer clears the colour): the picture is the sky alone, compared with
// tests/data/gles/sky-cube.png. The cube's faces are plain colours, so the picture shows which face lies in
// which direction and where their edges meet. Without the sky the gradient darkens the dataset's clear
// colour towards the bottom, as worked out here. When the sky's drawing changes on purpose, look at
// render-output/sky-cube-actual.png and copy it over the expected picture.
#include "support/EglDevice.h"
#include "support/ImageCompare.h"
#include "support/TempDir.h"
#include "support/TestEngine.h"
#include "support/TestFiles.h"

#include "application/QxSkyBox.h"
#include "application/QxViewer.h"
#include "archivemanager/QxArchiveManager.h"
#include "layers/QxLayerRegistry.h"
#include "platform/drawing/GLESContext.h"
#include "platform/drawing/Image.h"
#include "platform/drawing/OffscreenFramebuffer.h"
#include "renderer/QxRenderer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

using QxEngine::QxViewer;

namespace {

constexpr int scWidth = 160;
constexpr int scHeight = 120;

// The faces of the strip, from its top down.
const std::uint8_t mscFaceColours[6][3] = {{220, 40, 40},  {40, 180, 40},  {40, 40, 220},
                                           {220, 220, 40}, {220, 40, 220}, {40, 200, 200}};

void writeSkyCube(const std::string& path)
{
    constexpr int side = 4;
    platform::Image strip(side, 6 * side);
    for (int y = 0; y < strip.mHeight; ++y)
        for (int x = 0; x < side; ++x) {
            std::uint8_t* p = strip.pixel(x, y);
            const std::uint8_t* colour = mscFaceColours[y / side];
            p[0] = colour[0], p[1] = colour[1], p[2] = colour[2], p[3] = 255;
        }
    ASSERT_TRUE(platform::writePng(strip, path));
}

// Frames until the dataset's scene is set up and loaded (and, with a sky, its cube shown), then one more.
::testing::AssertionResult drawSettled(QxViewer& viewer, platform::OffscreenFramebuffer& framebuffer, bool sky)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int settled = 0;
    while (settled < 2 && std::chrono::steady_clock::now() < deadline) {
        framebuffer.bind();
        viewer.update();
        if (viewer.hasPendingWork())
            viewer.runPendingTasks();
        viewer.draw();
        viewer.endFrame();
        int counts[4] = {};
        const bool done = viewer.isDatasetSceneReady() &&
                          (!sky || (viewer.getSkyBox() && viewer.getSkyBox()->coversBackground())) &&
                          viewer.getLoadingStatus(counts[0], counts[1], counts[2], counts[3]);
        settled = done ? settled + 1 : 0;
        if (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (settled < 2)
        return ::testing::AssertionFailure() << "the dataset did not finish loading";
    framebuffer.present();
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(SkyPicture, TheSkyCubeCoversTheGradientBehindItAndTheGradientAloneShadesTheClearColour)
{
    REQUIRE_EGL_DEVICE();
    platform::Error error;
    std::unique_ptr<platform::GLESContext> context = platform::GLESContext::create(&error);
    ASSERT_TRUE(context) << error.mReason;
    ASSERT_TRUE(context->makeCurrent());
    platform::OffscreenFramebuffer framebuffer;
    ASSERT_TRUE(framebuffer.create(scWidth, scHeight, false, platform::OffscreenFramebuffer::eDepth24, &error))
        << error.mReason;

    TempDir dir;
    std::filesystem::create_directories(dir.file("images"));
    writeSkyCube(dir.file("images/sky.png"));
    const std::string gradient = "<background color1='0xffffff00' color2='0x00000080'/>"
                                 "<backgroundClearColor color='0x4080c0ff'/>"
                                 "<camera x='0' y='0' height='0' yaw='30' pitch='15'/>"
                                 "<layer name='a' type='QxEmptyLayer'/>";
    const std::string config = dir.write(
        "qx_config.xml", "<qxconfig><flags><flag name='useShaders' value='true'/></flags>"
                         "<resources><textures><texture id='eSkyBox' resource='sky.png' type='eTextureCube'/>"
                         "</textures></resources><datasets><dataset name='sky'><sky/>" +
                             gradient + "</dataset><dataset name='plain'>" + gradient +
                             "</dataset></datasets></qxconfig>");
    {
        QxViewer viewer(QxViewer::eRendererOpenGLES2, nullptr);
        ASSERT_EQ(viewer.getRenderer()->getType(), QxRenderer::eTypeOpenGLES2);
        viewer.getArchiveManager()->getLayerRegistry()->registerLoader("QxEmptyLayer", new EmptyLayerLoader());
        viewer.updateProjection(scWidth, scHeight);
        viewer.setFieldOfView(110.0);
        ASSERT_EQ(viewer.setupFromConfiguration(config, 0, ""), 0);

        ASSERT_EQ(viewer.loadDataset(0), 0);
        ASSERT_TRUE(drawSettled(viewer, framebuffer, true));
        ASSERT_TRUE(viewer.getSkyBox()->isCubeForm());
        ASSERT_NE(viewer.getBackground(), nullptr);
        const platform::Image sky = framebuffer.capture();
        platform::Image expected;
        EXPECT_TRUE(platform::readPng(testDataPath("gles/sky-cube.png"), expected, &error)) << error.mReason;
        EXPECT_TRUE(matchesPicture(sky, expected, 4, 0.01, "sky-cube"));

        // Without the sky: the clear colour under the gradient, from clear at the top to half black at the
        // bottom.
        ASSERT_EQ(viewer.loadDataset(1), 0);
        ASSERT_TRUE(drawSettled(viewer, framebuffer, false));
        EXPECT_EQ(viewer.getSkyBox(), nullptr);
        const platform::Image plain = framebuffer.capture();
        const int clear[3] = {0x40, 0x80, 0xc0};
        for (int y : {0, scHeight / 2, scHeight - 1}) {
            // The vertex colours are interpolated across the quad's height, pixel centres included.
            const float t = (y + 0.5f) / scHeight;
            const float alpha = t * 128.0f / 255.0f;
            const float white = 1.0f - t;
            for (int c = 0; c < 3; ++c) {
                const float expectedValue = (white * 255.0f) * alpha + clear[c] * (1.0f - alpha);
                EXPECT_NEAR(plain.pixel(scWidth / 3, y)[c], expectedValue, 3.0f)
                    << "row " << y << " channel " << c;
            }
        }
    }
    framebuffer.destroy();
    context->doneCurrent();
}
