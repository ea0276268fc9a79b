// Points under a turning camera, counted after a turn of warm-up: every point follows the camera at every
// frame (size, orientation, fade, and under the camera-scaled multi-line policy the flow of its words), and
// none of that may take memory from the heap once each step of the turn has been drawn once.

#include "CountingAllocator.h"

#include "support/ModuleApplication.h"
#include "support/RequiredDevices.h"

#include "application/QxViewer.h"
#include "archive/QxInstanceFactory.h"
#include "camera/QxCamera2.h"
#include "foundation/QxLogger.h"
#include "foundation/QxPositionToolbox.h"
#include "labels/QxTextLabelManager.h"
#include "objects/QxIconMarkerDescriptor.h"
#include "objects/QxPoint.h"
#include "objects/QxPointDescriptor.h"
#include "objects/QxTextMarkerDescriptor.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxLayerManager.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureBinding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// 60 above the ground, 80 from the middle of the points, looking at it, `step` eighths of a turn round it.
void placeCamera(QxCamera2& camera, int step)
{
    const float angle = float(2.0 * M_PI * step / 8);
    const QxVec3f eye(80.0f * std::cos(angle), 80.0f * std::sin(angle), 60.0f);
    const QxVec3f direction = (-eye).normalized();
    const QxVec3f right = direction.cross(QxVec3f(0, 0, 1)).normalized();
    camera.setPosition(eye);
    camera.setOrientation(direction, right.cross(direction), right);
}

} // namespace

TEST(PointFrameAllocations, NoneWhileTheCameraTurnsRoundPoints)
{
    REQUIRE_LABEL_FONT(QX_TEST_FONT);
    const struct
    {
        const char* what;
        QxEngine::QxSizePolicy policy;
    } cases[] = {
        {"one line, constant size", QxEngine::eConstantScale},
        {"words flowed at the camera's scale", QxEngine::eRectangleMultiline},
    };
    for (const auto& c : cases) {
        TestEngine engine(datasetsXml({{"venue", {"markers"}}}));
        ModuleApplication application(&engine.engine(), &engine.context(), true);
        QxEngine::QxInstanceFactory factory(&application, &engine.engine());
        QxEngine::QxViewer& viewer = engine.viewer();
        ASSERT_EQ(viewer.loadDataset(0), 0);
        viewer.updateProjection(320, 240);
        // The map has no limits, so every point would warn that it stands outside them: errors only.
        viewer.getLogger()->setThreshold(1);
        QxTextLabelManager* labels = viewer.getTextLabelManager();
        ASSERT_EQ(labels->loadFont(QX_TEST_FONT, 0), QxTextLabelManager::eOk);
        // The labels' textures at once, on this thread: the frames are counted, not the text jobs.
        labels->setDeferredRendering(false);

        QxEngine::QxRefPtr<QxEngine::QxLayer> layer = engine.engine().getLayerManager()->editLayer("markers");
        QxRefPtr<QxTexture2D> texture(new QxTexture2D(QxGraphicsTexture::eRGBA8888, 8, 8, 1));
        QxEngine::QxRefPtr<QxEngine::QxITexture> image(new QxEngine::QxTextureBinding(texture.get()));
        std::vector<QxEngine::QxRefPtr<Qx3DModule::QxPoint>> points;
        for (int i = 0; i < 25; ++i) {
            QxEngine::QxRefPtr<Qx3DModule::QxPointDescriptor> descriptor = Qx3DModule::QxPointDescriptor::create();
            descriptor->mPosition = QxEngine::QxPosition(10.0 * (i % 5) - 20.0, 10.0 * (i / 5) - 20.0, 0.0,
                                                         engine.engine().getPositionToolbox()->getSceneSRS());
            descriptor->mSizePolicy = c.policy;
            descriptor->mBoundingRectWidth = 12.0f;
            descriptor->mBoundingRectHeight = 6.0f;
            QxEngine::QxRefPtr<Qx3DModule::QxIconMarkerDescriptor> icon =
                Qx3DModule::QxIconMarkerDescriptor::create();
            icon->mIcon = image;
            descriptor->mMarkers.push_back(icon);
            QxEngine::QxRefPtr<Qx3DModule::QxTextMarkerDescriptor> text =
                Qx3DModule::QxTextMarkerDescriptor::create();
            text->mText = "Room " + std::to_string(i) + " east wing";
            descriptor->mMarkers.push_back(text);
            QxEngine::QxRefPtr<Qx3DModule::QxPoint> point = factory.instantiate(descriptor);
            ASSERT_TRUE(point) << c.what;
            point->setLayer(layer, true);
            points.push_back(point);
        }

        QxCamera2& camera = *viewer.getCamera();
        const auto frame = [&](int step) {
            placeCamera(camera, step);
            viewer.update();
            viewer.draw();
        };
        for (int turn = 0; turn < 2; ++turn)
            for (int step = 0; step < 8; ++step)
                frame(step);
        AllocationCounter counter;
        for (int step = 0; step < 8; ++step)
            frame(step);
        EXPECT_EQ(counter.count(), 0u) << c.what << ": allocations in 8 orbiting frames";

        for (const QxEngine::QxRefPtr<Qx3DModule::QxPoint>& point : points)
            point->setLayer(nullptr, true);
    }
}
