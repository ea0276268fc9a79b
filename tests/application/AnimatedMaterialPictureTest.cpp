// An animated material colour seen in real frames: the viewer draws a lit square with the OpenGL ES 2
// renderer on Mesa (headless EGL), the square's "diffuse" target changes, and the next frame shows the new
// colour. The camera looks straight down (one scene unit a pixel); one white directional light shines down
// the view axis onto geometry without normals (which faces the eye), so the drawn colour is the material's
// diffuse colour itself.
#include "support/EglDevice.h"
#include "support/TestEngine.h"

#include "animation/QxAnimationTarget.h"
#include "application/QxEngineContextImpl.h"
#include "application/QxViewer.h"
#include "layers/QxLayerRegistry.h"
#include "objects/QxVisual.h"
#include "platform/drawing/Image.h"
#include "platform/drawing/OffscreenFramebuffer.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexFormat.h"
#include "renderstates/QxLightState.h"
#include "renderstates/QxLightingState.h"
#include "renderstates/QxMaterialState.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxNode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int scSize = 128;

// The square [32, 96) x [32, 96) at height 1, drawn with the engine's lit uniform-colour technique. The
// technique's pass carries the material (blue); the instance's pass inherits it and carries the light.
QxRefPtr<QxVisual> litSquare(QxEngine::QxViewer& viewer)
{
    QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString("P3f"));
    const float corners[6][3] = {{32, 32, 1}, {96, 32, 1}, {32, 96, 1}, {32, 96, 1}, {96, 32, 1}, {96, 96, 1}};
    QxRefPtr<QxVertexBuffer> vertices(new QxVertexBuffer(format.get(), 6, QxGraphicsBuffer::eUsageStatic));
    std::memcpy(vertices->getData()->getData(), corners, sizeof corners);
    QxRefPtr<QxGeometry> geometry(new QxGeometry(QxGeometry::eTriangles, vertices.get(), nullptr));

    QxRefPtr<QxRenderingTechniqueInstance> instance(
        viewer.getTechniqueLibrary()->createInstance("sceneUniformColorWithTransformWithLight"));
    EXPECT_TRUE(instance);
    if (!instance)
        return nullptr;
    instance->getTechnique()->getPassStateSet(0)->editMaterialState()->setDiffuse(QxVec4f(0, 0, 1, 1));
    QxRefPtr<QxLightState> light(new QxLightState());
    light->setPosition(QxVec4f(0, 0, 1, 0));
    light->setAmbient(QxVec4f(0, 0, 0, 1));
    light->setDiffuse(QxVec4f(1, 1, 1, 1));
    light->setSpecular(QxVec4f(0, 0, 0, 1));
    light->setEmission(QxVec4f(0, 0, 0, 1));
    light->setCutoff(180.0f);
    instance->getPassStateSet(0)->editLightingState()->setLight(0, light.get());

    QxRefPtr<QxModel> model(new QxModel());
    model->addRenderBatch(new QxRenderBatch(geometry.get(), instance.get()));
    return QxRefPtr<QxVisual>(new QxVisual(model.get()));
}

::testing::AssertionResult hasColour(const platform::Image& image, int x, int y, int r, int g, int b)
{
    const std::uint8_t* p = image.pixel(x, y);
    if (std::abs(p[0] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[2] - b) <= 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(p[0]) << " " << int(p[1])
                                         << " " << int(p[2]) << ", not " << r << " " << g << " " << b;
}

} // namespace

TEST(AnimatedMaterialPicture, AnAnimatedDiffuseColourShowsInTheNextFrame)
{
    REQUIRE_EGL_DEVICE();
    OffscreenGLES gles;
    ASSERT_TRUE(gles.create(scSize, scSize, platform::OffscreenFramebuffer::eDepth24Stencil8));
    platform::OffscreenFramebuffer& framebuffer = gles.framebuffer();

    TempDir dir;
    QxEngine::QxEngineContextImpl context(QxEngine::QxViewer::eRendererOpenGLES2, nullptr);
    QxEngine::QxViewer& viewer = *context.getViewer();
    viewer.getArchiveManager()->getLayerRegistry()->registerLoader("QxEmptyLayer", new EmptyLayerLoader());
    const std::string config = dir.write(
        "qx_config.xml", "<qxconfig><datasets>" + datasetsXml({{"venue", {"ground"}}}) + "</datasets></qxconfig>");
    ASSERT_EQ(viewer.setupFromConfiguration(config, 0, ""), 0);
    ASSERT_EQ(viewer.loadDataset(0), 0);
    viewer.setClearColor(0.0f, 64 / 255.0f, 128 / 255.0f, 1.0f);
    lookStraightDown(viewer, scSize);

    QxRefPtr<QxVisual> square = litSquare(viewer);
    ASSERT_TRUE(square);
    viewer.getSceneRoot()->addChild(square.get());
    auto frame = [&] {
        framebuffer.bind();
        viewer.update();
        if (viewer.hasPendingWork())
            viewer.runPendingTasks();
        viewer.draw();
        viewer.endFrame();
        framebuffer.present();
        return framebuffer.capture();
    };

    const platform::Image blue = frame();
    EXPECT_TRUE(hasColour(blue, 64, 64, 0, 0, 255));
    EXPECT_TRUE(hasColour(blue, 16, 16, 0, 64, 128));

    QxAnimationTarget* diffuse = square->findAnimatable("diffuse", *viewer.getTagMap());
    ASSERT_TRUE(diffuse);
    diffuse->setValue(QxAnimationValue::fromVec4(QxVec4f(1.0f, 0.5f, 0.0f, 1.0f)));
    const platform::Image orange = frame();
    EXPECT_TRUE(hasColour(orange, 64, 64, 255, 128, 0));
    EXPECT_TRUE(hasColour(orange, 40, 90, 255, 128, 0));
    EXPECT_TRUE(hasColour(orange, 16, 16, 0, 64, 128));

    // The next value too, from the state the first change gave the pass.
    diffuse->setValue(QxAnimationValue::fromVec3(QxVec3f(0.0f, 1.0f, 0.0f)));
    EXPECT_TRUE(hasColour(frame(), 64, 64, 0, 255, 0));

    viewer.getSceneRoot()->removeChild(square.get());
}
