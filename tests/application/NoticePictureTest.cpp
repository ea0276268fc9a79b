// The dataset's notice in two scripts and the logo over an empty scene in a portrait window, through the
// OpenGL ES 2 renderer on Mesa (headless EGL): the copyright sign from the overlay font's own cell, the
// Cyrillic the font has no cell for from the label font (the system's DejaVuSans.ttf in the bundle's fonts
// folder), never the Latin-1 letters of UTF-8's bytes; the line centred, the logo a 4:1 badge. Compared with
// tests/data/gles/notice-portrait.png; when the drawing changes on purpose, look at
// render-output/notice-portrait-actual.png and copy it over the expected picture.
#include "support/EglDevice.h"
#include "support/ImageCompare.h"
#include "support/RequiredDevices.h"
#include "support/TempDir.h"
#include "support/TestEngine.h"
#include "support/TestFiles.h"

#include "application/QxEngineContextImpl.h"
#include "application/QxViewer.h"
#include "archivemanager/QxArchiveManager.h"
#include "layers/QxLayerRegistry.h"
#include "platform/drawing/Image.h"
#include "platform/drawing/OffscreenFramebuffer.h"
#include "text/QxOverlayFont.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using QxEngine::QxViewer;

TEST(NoticePicture, AUtf8NoticeCentredAndALogoOfItsOwnShapeInAPortraitWindow)
{
    REQUIRE_EGL_DEVICE();
    REQUIRE_LABEL_FONT(QX_TEST_FONT);
    constexpr int scWidth = 390, scHeight = 844;
    OffscreenGLES gles;
    ASSERT_TRUE(gles.create(scWidth, scHeight, platform::OffscreenFramebuffer::eDepth24Stencil8));
    platform::OffscreenFramebuffer& framebuffer = gles.framebuffer();
    platform::Error error;

    TempDir dir;
    std::filesystem::create_directories(dir.file("bundle/images"));
    std::filesystem::create_directories(dir.file("config"));
    dir.write("config/DejaVuSans.ttf", readFile(QX_TEST_FONT));
    // A 4:1 badge: orange, with a dark left quarter, so that a squeeze or a stretch shows.
    platform::Image badge(64, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = badge.pixel(x, y);
            const bool dark = x < 16;
            p[0] = dark ? 40 : 230, p[1] = dark ? 40 : 120, p[2] = dark ? 90 : 30, p[3] = 255;
        }
    ASSERT_TRUE(platform::writePng(badge, dir.file("bundle/images/logo.png")));
    const std::string config = dir.write(
        "bundle/qx_config.xml",
        "<qxconfig><flags><flag name='useShaders' value='true'/></flags>"
        "<logo resource='logo.png' size='0.8' positionX='0.84' positionY='0.92' ratio='0.25' alpha='1'/>"
        "<datasets><dataset name='venue' copyright='\xC2\xA9 \xD0\x9F\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80"
        "\xD0\xBD\xD0\xB0\xD1\x8F \xD1\x83\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0 (c) qxmap'>"
        "<layer name='ground' type='QxEmptyLayer'/></dataset></datasets></qxconfig>");
    {
        QxEngine::QxEngineContextImpl context(QxViewer::eRendererOpenGLES2, nullptr);
        QxViewer& viewer = *context.getViewer();
        viewer.getArchiveManager()->getLayerRegistry()->registerLoader("QxEmptyLayer", new EmptyLayerLoader());
        viewer.updateProjection(scWidth, scHeight);
        ASSERT_EQ(viewer.setupFromConfiguration(config, 0, ""), 0);
        ASSERT_EQ(viewer.loadDataset(0), 0);

        // Frames as the engine context runs them (the notice is queued after a drawn frame) until the logo's
        // image is in and the scene settled, then two more.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int settled = 0;
        while (settled < 3 && std::chrono::steady_clock::now() < deadline) {
            framebuffer.bind();
            viewer.requestRedraw(false);
            context.update();
            context.render();
            int counts[4] = {};
            const bool done = viewer.isDatasetSceneReady() &&
                              viewer.getLoadingStatus(counts[0], counts[1], counts[2], counts[3]);
            settled = done ? settled + 1 : 0;
            if (!done)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(settled, 3) << "the dataset did not finish loading";
        // One cell of the label font for each letter of "Примерная улица".
        EXPECT_EQ(viewer.getOverlayFont()->getExtraGlyphCount(), 11);
        framebuffer.present();
        const platform::Image drawn = framebuffer.capture();

        platform::Image expected;
        EXPECT_TRUE(platform::readPng(testDataPath("gles/notice-portrait.png"), expected, &error))
            << error.mReason;
        EXPECT_TRUE(matchesPicture(drawn, expected, 4, 0.002, "notice-portrait"));
    }
}
