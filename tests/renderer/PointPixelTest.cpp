// A point made by the instance factory, in a layer, drawn by the engine's own viewer with each back end
// (OpenGL ES 2 on Mesa through headless EGL, Vulkan on lavapipe offscreen with the validation layer:
// support/BackEndSurface.h), compared with a picture worked out without any renderer
// (tests/data/gles/make_expected.py, function point(), whose scene mirrors the one here: change both
// together).
//
// The camera looks straight down at the point from 64 units above it with a field of view of 90 degrees
// across the 128-pixel surface: one scene unit is one pixel in the point's plane, and the point's position
// is the centre of the surface. The point turns with nothing (constraints 0, 0, 0) and stands on its
// position by its bottom left corner, so that its icon covers the pixels [64, 96) x [64, 96) whatever else it
// shows. Its label (DejaVu Sans) follows the icon on the line: the text itself is not worked out, only that
// it is drawn inside the label's rectangle and nowhere else. Tolerance as in OGLES2PixelTest.cpp.
#include "support/BackEndSurface.h"
#include "support/ImageCompare.h"
#include "support/ModuleApplication.h"
#include "support/RequiredDevices.h"
#include "support/TestEngine.h"
#include "support/TestFiles.h"

#include "archive/QxInstanceFactory.h"
#include "bounds/QxBoundingBox.h"
#include "camera/QxCamera2.h"
#include "foundation/QxPositionToolbox.h"
#include "labels/QxTextLabelManager.h"
#include "objects/QxIconMarkerDescriptor.h"
#include "objects/QxPoint.h"
#include "objects/QxPointDescriptor.h"
#include "objects/QxPointPrivate.h"
#include "objects/QxTextMarkerDescriptor.h"
#include "objects/QxVisual.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderer.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxLayerManager.h"
#include "scene/QxNode.h"
#include "shadervalues/QxShaderParameters.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureBinding.h"
#include "textures/QxTextureSampler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

namespace {

constexpr int scSize = 128;
constexpr int scThreshold = 2;
constexpr double scFraction = 0.004;

// An engine whose viewer draws with the back end on a surface of its own, with one dataset of two empty
// layers and the 3D module. Torn down before the surface (OpenGL ES 2: while its context is current), as the
// application does it.
class PointPicture
{
public:
    explicit PointPicture(BackEnd backEnd)
    {
        if (!mSurface.create(backEnd, scSize, scSize)) {
            ADD_FAILURE() << "no surface to draw on";
            return;
        }
        mEngineContext =
            std::make_unique<QxEngine::QxEngineContextImpl>(mSurface.rendererCode(), mSurface.layer());
        QxEngine::QxViewer& viewer = *mEngineContext->getViewer();
        if (const ::testing::AssertionResult drawing = mSurface.drawsWith(viewer.getRenderer()); !drawing) {
            ADD_FAILURE() << drawing.message();
            return;
        }
        viewer.getArchiveManager()->getLayerRegistry()->registerLoader("QxEmptyLayer", new EmptyLayerLoader());
        const std::string path =
            mDir.write("qx_config.xml", "<qxconfig><datasets>" + datasetsXml({{"venue", {"ground", "markers"}}}) +
                                            "</datasets></qxconfig>");
        EXPECT_EQ(viewer.setupFromConfiguration(path, 0, ""), 0);
        EXPECT_EQ(viewer.loadDataset(0), 0);
        mEngine = std::make_unique<QxEngine::QxEngineImpl>(mEngineContext.get());
        mApplication = std::make_unique<ModuleApplication>(mEngine.get(), mEngineContext.get(), true);
        mFactory = std::make_unique<QxEngine::QxInstanceFactory>(mApplication.get(), mEngine.get());

        viewer.updateProjection(scSize, scSize);
        viewer.setFieldOfView(90.0);
        viewer.setClearColor(0.0f, 64 / 255.0f, 128 / 255.0f, 1.0f);
        QxCamera2& camera = *viewer.getCamera();
        camera.setPosition(QxVec3f(0, 0, 64));
        camera.setOrientation(QxVec3f(0, 0, -1), QxVec3f(0, 1, 0), QxVec3f(1, 0, 0));
    }

    ~PointPicture()
    {
        mFactory.reset();
        mApplication.reset();
        mEngineContext.reset();
        mEngine.reset();
    }

    bool ready() const { return mFactory != nullptr; }
    const BackEndSurface& surface() const { return mSurface; }
    // The labels' default font of the system (REQUIRE_LABEL_FONT first): whether it loaded.
    bool loadFont()
    {
        return viewer().getTextLabelManager()->loadFont(QX_TEST_FONT, 0) == QxTextLabelManager::eOk;
    }
    QxEngine::QxViewer& viewer() { return *mEngineContext->getViewer(); }
    QxEngine::QxInstanceFactory& factory() { return *mFactory; }
    QxEngine::QxRefPtr<QxEngine::QxLayer> layer(const char* name)
    {
        return mEngine->getLayerManager()->editLayer(name);
    }
    QxEngine::QxPosition origin() const
    {
        return QxEngine::QxPosition(0, 0, 0, mEngine->getPositionToolbox()->getSceneSRS());
    }

    // Frames as the view's loop runs them until loading has finished (the label's texture is rendered by a
    // load job), and the last one read back.
    platform::Image draw()
    {
        mSurface.bind();
        for (int frame = 0; frame < 400; ++frame) {
            viewer().update();
            if (viewer().hasPendingWork())
                viewer().runPendingTasks();
            viewer().draw();
            viewer().endFrame();
            int tasks = 0, queued = 0, loaded = 0, busy = 0;
            if (frame >= 2 && viewer().getLoadingStatus(tasks, queued, loaded, busy))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return mSurface.finish(*viewer().getRenderer());
    }

private:
    BackEndSurface mSurface;
    TempDir mDir;
    std::unique_ptr<QxEngine::QxEngineContextImpl> mEngineContext;
    std::unique_ptr<QxEngine::QxEngineImpl> mEngine;
    std::unique_ptr<ModuleApplication> mApplication;
    std::unique_ptr<QxEngine::QxInstanceFactory> mFactory;
};

// The icon of the picture: 2 x 2 texels, (i, j) with j from the bottom.
QxEngine::QxRefPtr<QxEngine::QxITexture> checkerIcon()
{
    QxRefPtr<QxTexture2D> texture(new QxTexture2D(QxGraphicsTexture::eRGBA8888, 2, 2, 1));
    const uint8_t texels[4][4] = {{200, 40, 40, 255}, {40, 200, 40, 255}, {40, 40, 200, 255}, {220, 220, 60, 255}};
    std::memcpy(texture->getData()->getData(), texels, sizeof texels);
    return QxEngine::QxRefPtr<QxEngine::QxITexture>(new QxEngine::QxTextureBinding(texture.get()));
}

} // namespace

class PointPixels : public testing::TestWithParam<BackEnd>
{
};

TEST_P(PointPixels, APointsIconAndLabelAreDrawnWhereItsAnchorPutsThem)
{
    REQUIRE_BACK_END(GetParam());
    PointPicture picture(GetParam());
    ASSERT_TRUE(picture.ready());
    REQUIRE_LABEL_FONT(QX_TEST_FONT);
    ASSERT_TRUE(picture.loadFont());

    QxEngine::QxRefPtr<Qx3DModule::QxIconMarkerDescriptor> icon = Qx3DModule::QxIconMarkerDescriptor::create();
    icon->mIcon = checkerIcon();
    icon->mScale = 32.0f;
    QxEngine::QxRefPtr<Qx3DModule::QxTextMarkerDescriptor> label = Qx3DModule::QxTextMarkerDescriptor::create();
    label->mText = "Hall";
    label->mScale = 12.0;
    QxEngine::QxRefPtr<Qx3DModule::QxPointDescriptor> descriptor = Qx3DModule::QxPointDescriptor::create();
    descriptor->mMarkers = {icon, label};
    descriptor->mPosition = picture.origin();
    descriptor->mAnchorMode = QxEngine::eBottomLeft;
    descriptor->mOrientationConstraints = QxEngine::QxOrientationConstraints{0, 0, 0};
    QxEngine::QxRefPtr<Qx3DModule::QxPoint> point = picture.factory().instantiate(descriptor);
    ASSERT_TRUE(point);
    ASSERT_EQ(point->getNbMarkers(), 2u);
    // Whole texels, so that the icon can be worked out exactly.
    QxNode& layout = *point->getPointPrivate()->getLayoutNode();
    QxShaderParameters* parameters = layout.getChild(0)
                                         ->asVisual()
                                         ->getModel()
                                         ->getRenderBatches()[0]
                                         ->getTechnique()
                                         ->getPassStateSet(0)
                                         ->getShaderParameters();
    parameters->editSampler(parameters->getSamplerIndex("sDiffuse"))->setFilter(QxTextureSampler::eSF_Nearest);
    point->setLayer(picture.layer("markers"), true);

    platform::Image drawn = picture.draw();
    // The label's rectangle on the surface: its world box, one unit per pixel from the centre.
    QxBoundingBox box;
    box.expand(*layout.getChild(1)->getWorldBound());
    ASSERT_TRUE(box.isValid());
    const int x0 = 64 + int(std::floor(box.getMin().x())), x1 = 64 + int(std::ceil(box.getMax().x()));
    const int y0 = 64 + int(std::floor(box.getMin().y())), y1 = 64 + int(std::ceil(box.getMax().y()));
    EXPECT_GE(x0, 96) << "after the icon";
    EXPECT_LT(x1, scSize);
    EXPECT_GE(y0, 64);
    EXPECT_LE(y1, 96);
    // Text pixels inside it (white over the clear colour), which the picture does not hold: blanked out.
    const uint8_t clear[4] = {0, 64, 128, 255};
    int text = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Captured rows run from the top down.
            uint8_t* pixel = &drawn.mPixels[(size_t(scSize - 1 - y) * scSize + size_t(x)) * 4];
            text += pixel[0] > 128 ? 1 : 0;
            std::memcpy(pixel, clear, 4);
        }
    EXPECT_GT(text, 20) << "the label shows its text";

    platform::Image expected;
    platform::Error error;
    ASSERT_TRUE(platform::readPng(testDataPath("gles/point.png"), expected, &error)) << error.mReason;
    EXPECT_TRUE(matchesPicture(drawn, expected, scThreshold, scFraction, picture.surface().pictureName("point"),
                               picture.surface().comparesAlpha()));
    point->setLayer(nullptr, true);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, PointPixels, bothBackEnds(), backEndName);
