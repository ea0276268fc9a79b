// What the viewer draws over and around a scene, together in one frame through the OpenGL ES 2 renderer on
// Mesa (headless EGL): the sky cube behind everything, a model from the configuration's model library, a link
// across it, the configuration's logo and the dataset's copyright line over it. The camera looks straight
// down, so the sky shows one face. Compared with tests/data/gles/viewer-overlays.png; when the drawing changes
// on purpose, look at render-output/viewer-overlays-actual.png and copy it over the expected picture.
#include "support/EglDevice.h"
#include "support/ImageCompare.h"
#include "support/TempDir.h"
#include "support/TestEngine.h"
#include "support/TestFiles.h"

#include "application/QxEngineContextImpl.h"
#include "application/QxEngineImpl.h"
#include "application/QxSkyBox.h"
#include "application/QxViewer.h"
#include "application/loading/QxModelNodeDescription.h"
#include "archive/QxInstanceFactory.h"
#include "archivemanager/QxArchiveManager.h"
#include "bytearrays/QxByteArray.h"
#include "camera/QxCamera2.h"
#include "foundation/QxPositionToolbox.h"
#include "geometry/QxModelManager.h"
#include "layers/QxLayerRegistry.h"
#include "objects/QxLink.h"
#include "objects/QxLinkDescriptor.h"
#include "objects/QxVisual.h"
#include "platform/drawing/GLESContext.h"
#include "platform/drawing/Image.h"
#include "platform/drawing/OffscreenFramebuffer.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxGraphicsBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexFormat.h"
#include "scene/QxNode.h"
#include "xml/QxXmlDocument.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

using QxEngine::QxViewer;

namespace {

constexpr int scSize = 256;

void writeSolidPng(const std::string& path, int width, int height, const std::uint8_t (*colours)[3],
                   int rowsPerColour)
{
    platform::Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            const std::uint8_t* colour = colours[y / rowsPerColour];
            p[0] = colour[0], p[1] = colour[1], p[2] = colour[2], p[3] = 255;
        }
    ASSERT_TRUE(platform::writePng(image, path));
}

// A green square from (144, 32) to (224, 112), one unit above the ground, as one coloured triangle batch.
QxRefPtr<QxNode> square(QxViewer& viewer)
{
    QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString("P3fC4b"));
    struct Vertex
    {
        float position[3];
        std::uint8_t colour[4];
    };
    const Vertex corners[6] = {{{144, 32, 1}, {40, 160, 60, 255}},  {{224, 32, 1}, {40, 160, 60, 255}},
                               {{144, 112, 1}, {40, 160, 60, 255}}, {{144, 112, 1}, {40, 160, 60, 255}},
                               {{224, 32, 1}, {40, 160, 60, 255}},  {{224, 112, 1}, {40, 160, 60, 255}}};
    QxRefPtr<QxVertexBuffer> vertices(new QxVertexBuffer(format.get(), 6, QxGraphicsBuffer::eUsageStatic));
    std::memcpy(vertices->getData()->getData(), corners, sizeof corners);
    QxRefPtr<QxGeometry> geometry(new QxGeometry(QxGeometry::eTriangles, vertices.get(), nullptr));
    QxRefPtr<QxRenderingTechniqueInstance> technique(
        viewer.getTechniqueLibrary()->createInstance("sceneColoredWithTransform"));
    QxRefPtr<QxModel> model(new QxModel());
    model->addRenderBatch(new QxRenderBatch(geometry.get(), technique.get()));
    QxRefPtr<QxNode> node(new QxNode());
    node->addChild(new QxVisual(model.get()));
    return node;
}

} // namespace

TEST(ViewerPicture, SkyModelLinkLogoAndCopyrightInOneFrame)
{
    REQUIRE_EGL_DEVICE();
    OffscreenGLES gles;
    ASSERT_TRUE(gles.create(scSize, scSize, platform::OffscreenFramebuffer::eDepth24Stencil8));
    platform::OffscreenFramebuffer& framebuffer = gles.framebuffer();
    platform::Error error;

    TempDir dir;
    std::filesystem::create_directories(dir.file("images"));
    std::filesystem::create_directories(dir.file("data"));
    const std::uint8_t skyFaces[6][3] = {{120, 160, 220}, {120, 160, 220}, {120, 160, 220},
                                         {120, 160, 220}, {120, 160, 220}, {120, 160, 220}};
    writeSolidPng(dir.file("images/sky.png"), 4, 24, skyFaces, 4);
    const std::uint8_t logoColour[1][3] = {{200, 60, 30}};
    writeSolidPng(dir.file("images/logo.png"), 16, 16, logoColour, 16);
    const std::string config = dir.write(
        "qx_config.xml",
        "<qxconfig><flags><flag name='useShaders' value='true'/></flags>"
        "<logo resource='logo.png' size='0.8' positionX='0.84' positionY='0.92' ratio='0.333' alpha='1'/>"
        "<resources><textures><texture id='eSkyBox' resource='sky.png' type='eTextureCube'/></textures>"
        "</resources><datasets><dataset name='venue' copyright='(c) qxmap'><sky/>"
        "<layer name='ground' type='QxEmptyLayer'/></dataset></datasets></qxconfig>");
    {
        QxEngine::QxEngineContextImpl context(QxViewer::eRendererOpenGLES2, nullptr);
        QxViewer& viewer = *context.getViewer();
        viewer.getArchiveManager()->getLayerRegistry()->registerLoader("QxEmptyLayer", new EmptyLayerLoader());
        viewer.updateProjection(scSize, scSize);
        ASSERT_EQ(viewer.setupFromConfiguration(config, 0, ""), 0);
        ASSERT_EQ(viewer.loadDataset(0), 0);
        QxEngine::QxEngineImpl engine(&context);
        QxEngine::QxInstanceFactory factory(nullptr, &engine);

        // The model comes from the configuration's library like a layer's "./model", placed under the root.
        ASSERT_TRUE(viewer.getArchiveManager()->saveFile(square(viewer).get(), dir.file("data/box.bin"), "bin"));
        viewer.getModelManager()->load(QxXmlDocument("<models><model id='box' resource='box.bin'/></models>"),
                                       "config");
        QxModelNodeDescription description;
        description.mResource = "box";
        QxRefPtr<QxSpatial> model = viewer.getModelManager()->instantiate(description);
        ASSERT_TRUE(model);
        viewer.getSceneRoot()->addChild(model.get());

        // One scene unit a pixel, x to the right and y up, as in the link's own picture.
        lookStraightDown(viewer, scSize);

        const QxEngine::QxConstRefPtr<QxEngine::QxSRS> scene = engine.getPositionToolbox()->getSceneSRS();
        QxEngine::QxRefPtr<Qx3DModule::QxLinkDescriptor> descriptor(new Qx3DModule::QxLinkDescriptor(
            QxEngine::QxPosition(32, 200, 2, scene), QxEngine::QxColor{1.0f, 0.8f, 0.0f, 1.0f},
            QxEngine::QxPosition(224, 80, 2, scene), QxEngine::QxColor{0.6f, 0.0f, 0.8f, 1.0f}, nullptr, 16.0f,
            1.0f, 0.0f));
        QxEngine::QxRefPtr<Qx3DModule::QxLink> link =
            factory.instantiate(QxEngine::QxConstRefPtr<Qx3DModule::QxLinkDescriptor>(descriptor));
        ASSERT_TRUE(link);

        // Frames as the engine context runs them (the notice is queued after a drawn frame) until the sky's
        // cube is in and the scene settled, then two more.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int settled = 0;
        while (settled < 3 && std::chrono::steady_clock::now() < deadline) {
            framebuffer.bind();
            viewer.requestRedraw(false);
            context.update();
            context.render();
            int counts[4] = {};
            const bool done = viewer.isDatasetSceneReady() && viewer.getSkyBox() &&
                              viewer.getSkyBox()->coversBackground() &&
                              viewer.getLoadingStatus(counts[0], counts[1], counts[2], counts[3]);
            settled = done ? settled + 1 : 0;
            if (!done)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(settled, 3) << "the dataset did not finish loading";
        framebuffer.present();
        const platform::Image drawn = framebuffer.capture();

        platform::Image expected;
        EXPECT_TRUE(platform::readPng(testDataPath("gles/viewer-overlays.png"), expected, &error))
            << error.mReason;
        EXPECT_TRUE(matchesPicture(drawn, expected, 4, 0.01, "viewer-overlays"));
    }
}
