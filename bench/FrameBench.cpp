#include "application/QxViewer.h"
#include "bounds/QxBoundingSphere.h"
#include "camera/QxCamera2.h"
#include "objects/QxVisual.h"
#include "renderbins/QxDrawList.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxRenderContext.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxGraphicsProgram.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexFormat.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxNode.h"
#include "transforms/QxTransform.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

// A whole frame (transform and update passes, cull when something changed, draw of the render queue) of
// 10,000 visuals through the null renderer, which realises every resource and draws nothing: the cost of the
// engine's own frame, without a graphics interface. The still camera culls once and then draws the same
// queue every frame; the moving camera culls every frame.

namespace {

constexpr int mscGroups = 100;
constexpr int mscVisualsPerGroup = 100;

// 100 groups of 100 small triangles on a 1 km square, four programs among them; a tenth in the
// transparent bin.
struct FrameScene
{
    std::unique_ptr<QxEngine::QxViewer> viewer = std::make_unique<QxEngine::QxViewer>();

    FrameScene()
    {
        viewer->updateProjection(1280, 720);
        QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString("P3f"));
        QxRefPtr<QxVertexBuffer> vertices(new QxVertexBuffer(format.get(), 3, QxGraphicsBuffer::eUsageStatic));
        const float corners[9] = {-1, -1, 0, 1, -1, 0, 0, 1, 0};
        std::memcpy(vertices->getData()->getData(), corners, sizeof corners);
        QxRefPtr<QxGeometry> triangle(new QxGeometry(QxGeometry::eTriangles, vertices.get(), nullptr));
        QxRefPtr<QxRenderingTechnique> techniques[4];
        for (QxRefPtr<QxRenderingTechnique>& technique : techniques) {
            technique = new QxRenderingTechnique(1, "bench");
            QxRefPtr<QxStateSet> pass(new QxStateSet());
            pass->setProgram(new QxGraphicsProgram());
            technique->setPassStateSet(0, pass.get());
        }
        QxRenderBin* transparent = viewer->getRenderBins()->getBin("transparent");
        for (int g = 0; g < mscGroups; ++g) {
            QxNode* group = new QxNode();
            viewer->getSceneRoot()->addChild(group);
            for (int v = 0; v < mscVisualsPerGroup; ++v) {
                QxRefPtr<QxModel> model(new QxModel());
                QxRefPtr<QxRenderingTechniqueInstance> instance(techniques[(g + v) % 4]->createInstance());
                model->addRenderBatch(new QxRenderBatch(triangle.get(), instance.get()));
                QxVisual* visual = new QxVisual(model.get());
                visual->setLocalBound(new QxBoundingSphere(QxVec3f(0, 0, 0), 1.5f));
                visual->editLocalTransform().setTranslation(QxVec3f(10.0f * g, 10.0f * v - 500.0f, 0.0f));
                visual->setWorldTransformDirty(true, true);
                if (v % 10 == 0)
                    visual->editRenderContext()->setRenderBin(transparent);
                group->addChild(visual);
            }
        }
        // Above the near edge, looking along +x and down, so that most of the square is in view.
        QxCamera2& camera = *viewer->getCamera();
        camera.setPosition(QxVec3f(-200, 0, 300));
        setLook(camera, 0.0f);
        frame();
    }

    static void setLook(QxCamera2& camera, float sideways)
    {
        QxVec3f direction(1.0f, sideways, -0.6f);
        direction.normalize();
        QxVec3f right = direction.cross(QxVec3f(0, 0, 1)).normalized();
        camera.setOrientation(direction, right.cross(direction), right);
    }

    void frame()
    {
        viewer->update();
        if (viewer->hasPendingWork())
            viewer->runPendingTasks();
        viewer->draw();
        viewer->endFrame();
    }
};

void stillCamera(benchmark::State& state)
{
    FrameScene scene;
    for (auto _ : state)
        scene.frame();
    state.counters["drawn"] = double(scene.viewer->getRenderQueue().getVisuals().size());
    state.SetItemsProcessed(state.iterations() * mscGroups * mscVisualsPerGroup);
}

void movingCamera(benchmark::State& state)
{
    FrameScene scene;
    QxCamera2& camera = *scene.viewer->getCamera();
    int step = 0;
    for (auto _ : state) {
        camera.setPosition(QxVec3f(-200.0f + float(step % 100), 0.0f, 300.0f));
        FrameScene::setLook(camera, 0.002f * float(step % 50));
        ++step;
        scene.frame();
    }
    state.counters["drawn"] = double(scene.viewer->getRenderQueue().getVisuals().size());
    state.SetItemsProcessed(state.iterations() * mscGroups * mscVisualsPerGroup);
}

} // namespace

BENCHMARK(stillCamera)->Unit(benchmark::kMillisecond);
BENCHMARK(movingCamera)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
