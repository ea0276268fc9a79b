// A link between two positions, made from its descriptor by the instance factory and drawn by the viewer's
// whole frame with each back end (OpenGL ES 2 on Mesa through a headless EGL context, Vulkan on lavapipe
// offscreen with the validation layer: support/BackEndSurface.h), over an empty scene. The
// picture it must give is worked out without any renderer (tests/data/gles/make_expected.py, function
// link_band(), whose link mirrors the one here: change both together).
//
// The camera stands 64 units above the link's plane looking straight down, with a field of view of 90
// degrees across 128 pixels: one scene unit is one pixel, x to the right and y up. The link runs diagonally,
// so a band laid across the camera's right vector is a parallelogram with horizontal ends; a band laid
// across the link itself would be a rectangle turned by 45 degrees and miss most of the picture.
//
// Tolerance as in OGLES2PixelTest.cpp, for both back ends: a channel may be off by 2 of 255 (the colours are
// interpolated along the band and blended), and 0.4 % of the pixels may differ more. A band one pixel too wide
// moves more than 64 pixels of its edges.
#include "support/BackEndSurface.h"
#include "support/ImageCompare.h"
#include "support/TestEngine.h"
#include "support/TestFiles.h"

#include "archive/QxInstanceFactory.h"
#include "camera/QxCamera2.h"
#include "foundation/QxPositionToolbox.h"
#include "objects/QxLink.h"
#include "objects/QxLinkDescriptor.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int scSize = 128;
constexpr int scThreshold = 2;
constexpr double scFraction = 0.004;

} // namespace

class LinkPixels : public testing::TestWithParam<BackEnd>
{
};

TEST_P(LinkPixels, ALinkFacesTheCameraAndBlendsItsEndColours)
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

        // 25 wide from (32, 32) to (96, 96), opaque orange to half-transparent light blue.
        const QxEngine::QxConstRefPtr<QxEngine::QxSRS> scene = engine.getPositionToolbox()->getSceneSRS();
        QxEngine::QxRefPtr<Qx3DModule::QxLinkDescriptor> descriptor(new Qx3DModule::QxLinkDescriptor(
            QxEngine::QxPosition(32, 32, 0, scene), QxEngine::QxColor{1.0f, 0.5f, 0.0f, 1.0f},
            QxEngine::QxPosition(96, 96, 0, scene), QxEngine::QxColor{0.0f, 0.75f, 1.0f, 0.5f}, nullptr, 25.0f,
            1.0f, 0.0f));
        QxEngine::QxRefPtr<Qx3DModule::QxLink> link =
            factory.instantiate(QxEngine::QxConstRefPtr<Qx3DModule::QxLinkDescriptor>(descriptor));
        ASSERT_TRUE(link);

        // The frame as the host runs it.
        viewer.update();
        if (viewer.hasPendingWork())
            viewer.runPendingTasks();
        viewer.draw();
        viewer.endFrame();
        const platform::Image drawn = surface.finish(*viewer.getRenderer());

        platform::Image expected;
        ASSERT_TRUE(platform::readPng(testDataPath("gles/link-band.png"), expected, &error)) << error.mReason;
        EXPECT_TRUE(matchesPicture(drawn, expected, scThreshold, scFraction, surface.pictureName("link-band"),
                                   surface.comparesAlpha()));
    }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, LinkPixels, bothBackEnds(), backEndName);
