// A ribbon line with round caps, made from its descriptor by the instance factory, put in a layer and drawn
// by the viewer's whole frame with each back end: OpenGL ES 2 on Mesa through a headless EGL context, Vulkan
// on lavapipe offscreen with the validation layer (support/BackEndSurface.h). The picture it must give is worked
// out without any renderer (tests/data/gles/make_expected.py, function line_ribbon(), whose line mirrors the one
// here: change both together).
//
// The camera stands 64 units above the line's plane looking straight down, with a field of view of 90
// degrees across 128 pixels: one scene unit is one pixel, x to the right and y up.
//
// Tolerance as in OGLES2PixelTest.cpp, for both back ends: a channel may be off by 2 of 255 (the colours along the
// ribbon are interpolated), and 0.4 % of the pixels may differ more. A cap one pixel off, or a ribbon one pixel
// too wide, moves more than 16 pixels of its edge; a cap missing takes away 200.
#include "support/BackEndSurface.h"
#include "support/ImageCompare.h"
#include "support/TestEngine.h"
#include "support/TestFiles.h"

#include "archive/QxInstanceFactory.h"
#include "camera/QxCamera2.h"
#include "foundation/QxPositionToolbox.h"
#include "objects/QxLine.h"
#include "objects/QxLineDescriptor.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxLayerManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int scSize = 128;
constexpr int scThreshold = 2;
constexpr double scFraction = 0.004;

} // namespace

class LinePixels : public testing::TestWithParam<BackEnd>
{
};

TEST_P(LinePixels, ARibbonWithCapsInALayerMatchesItsPicture)
{
    REQUIRE_BACK_END(GetParam());
    BackEndSurface surface;
    ASSERT_TRUE(surface.create(GetParam(), scSize, scSize));
    platform::Error error;

    // A viewer drawing with the back end, over a dataset of one empty layer.
    TempDir dir;
    {
        QxEngine::QxEngineContextImpl context(surface.rendererCode(), surface.layer());
        ASSERT_TRUE(surface.drawsWith(context.getViewer()->getRenderer()));
        QxEngine::QxViewer& viewer = *context.getViewer();
        viewer.getArchiveManager()->getLayerRegistry()->registerLoader("QxEmptyLayer", new EmptyLayerLoader());
        const std::string config =
            dir.write("qx_config.xml",
                      "<qxconfig><datasets>" + datasetsXml({{"venue", {"ground"}}}) + "</datasets></qxconfig>");
        ASSERT_EQ(viewer.setupFromConfiguration(config, 0, ""), 0);
        ASSERT_EQ(viewer.loadDataset(0), 0);
        QxEngine::QxEngineImpl engine(&context);
        QxEngine::QxInstanceFactory factory(nullptr, &engine);

        viewer.setClearColor(0.0f, 64 / 255.0f, 128 / 255.0f, 1.0f);
        lookStraightDown(viewer, scSize);

        // 24 wide from (24, 64) to (104, 64), orange to light blue, with round caps.
        QxEngine::QxRefPtr<Qx3DModule::QxLineDescriptor> descriptor = Qx3DModule::QxLineDescriptor::create();
        const QxEngine::QxConstRefPtr<QxEngine::QxSRS> scene = engine.getPositionToolbox()->getSceneSRS();
        descriptor->mPositions = {QxEngine::QxPosition(24, 64, 0, scene), QxEngine::QxPosition(104, 64, 0, scene)};
        descriptor->mColors = {QxEngine::QxColor{1.0f, 0.5f, 0.0f, 1.0f},
                               QxEngine::QxColor{0.0f, 0.75f, 1.0f, 1.0f}};
        descriptor->mWidths = {24.0};
        descriptor->mHasCaps = true;
        QxEngine::QxRefPtr<Qx3DModule::QxLine> line = factory.instantiate(descriptor);
        ASSERT_TRUE(line);
        line->setLayer(engine.getLayerManager()->editLayer("ground"), true);

        // The frame as the host runs it.
        viewer.update();
        if (viewer.hasPendingWork())
            viewer.runPendingTasks();
        viewer.draw();
        viewer.endFrame();
        const platform::Image drawn = surface.finish(*viewer.getRenderer());

        platform::Image expected;
        ASSERT_TRUE(platform::readPng(testDataPath("gles/line-ribbon.png"), expected, &error)) << error.mReason;
        EXPECT_TRUE(matchesPicture(drawn, expected, scThreshold, scFraction, surface.pictureName("line-ribbon"),
                                   surface.comparesAlpha()));
    }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, LinePixels, bothBackEnds(), backEndName);
