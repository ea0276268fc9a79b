#include "support/ImageFiles.h"
#include "support/TempDir.h"

#include "renderer/DrawTestSupport.h"
#include "renderer/QxRecordingRenderer.h"

#include "application/QxViewer.h"
#include "application/loading/QxLoadQueue.h"
#include "application/loading/QxLoadWorker.h"
#include "bounds/QxBoundingSphere.h"
#include "camera/QxCamera2.h"
#include "objects/QxVisual.h"
#include "renderbins/QxDrawList.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxRenderContext.h"
#include "scene/QxIntContext.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialCallback.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxUpdateVisitor.h"
#include "transforms/QxTransform.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

using Log = QxRecordingRenderer::Log;

constexpr int mscNoMode = -1;

// A viewer drawing through a recording renderer, its window 400 x 400 pixels (a 52 degree square view).
// Its camera stays at the origin looking along +x, z up: the depth of a point is its x.
struct FrameScene
{
    QxEngine::QxViewer viewer;
    QxRecordingRenderer* renderer;

    FrameScene()
    {
        auto recording = std::make_unique<QxRecordingRenderer>();
        renderer = recording.get();
        viewer.setRenderer(std::move(recording));
        viewer.updateProjection(400, 400);
    }

    QxNode& root() { return *viewer.getSceneRoot(); }

    void setMode(QxSpatial& spatial, int mode)
    {
        if (mode != mscNoMode)
            spatial.setContext(viewer.getTagMap()->getOrCreateTag("cull"), new QxIntContext(mode));
    }

    QxNode* group(QxNode* parent, const std::string& name, const std::string& bin = "", int mode = mscNoMode)
    {
        QxNode* node = new QxNode();
        node->setName(name);
        if (!bin.empty())
            node->editRenderContext()->setRenderBin(viewer.getRenderBins()->getBin(bin));
        setMode(*node, mode);
        parent->addChild(node);
        return node;
    }

    // A unit sphere at the centre.
    QxVisual* visual(QxNode* parent, const std::string& name, const QxVec3f& centre, int zIndex = 0)
    {
        QxVisual* visual = new QxVisual();
        visual->setName(name);
        visual->setLocalBound(new QxBoundingSphere(QxVec3f(0, 0, 0), 1.0f));
        visual->editLocalTransform().setTranslation(centre);
        visual->setWorldTransformDirty(true, true);
        visual->setZIndex(zIndex);
        parent->addChild(visual);
        return visual;
    }

    // One tick as the engine drives it; the frame's calls that tell the drawing order and the clip planes.
    Log tick()
    {
        renderer->clear();
        viewer.update();
        if (viewer.hasPendingWork())
            viewer.runPendingTasks();
        if (viewer.isRedrawRequested())
            viewer.draw();
        viewer.endFrame();
        return renderer->lines({"checkError", "startFrame", "clearBuffers", "renderList", "endFrame"});
    }
};

// The frame of the scene below, with the clip planes of the given line.
Log frameOf(const std::string& startFrame, const std::vector<std::string>& drawn)
{
    Log log = {"checkError", "checkError", startFrame, "clearBuffers 3"};
    for (const std::string& name : drawn)
        log.push_back("renderList " + name);
    log.push_back("endFrame");
    return log;
}

// Makes the update pass report a change while it is on.
class ChangeReporter : public QxSpatialCallback
{
public:
    void notifyUpdateBound(QxSpatial::CallbackType, QxSpatial*, QxNodeVisitor*) override {}
    void notifyUpdate(QxSpatial::CallbackType, QxSpatial*, QxUpdateVisitor* visitor) override
    {
        if (mOn)
            visitor->setChanged();
    }
    bool mOn = false;
};

} // namespace

// Every bin, z-indices and depths, cull modes and nested render contexts, over scripted frames: what is
// drawn and in which order, the clip planes, and when the viewer culls again.
TEST(Frame, ScriptedFramesDrawTheBinsInOrderWithTheCulledClipPlanes)
{
    FrameScene scene;
    QxNode* root = &scene.root();
    // Behind the camera, but a sky is drawn whatever the frustum says.
    QxNode* background = scene.group(root, "background", "background", 4);
    scene.visual(background, "sky", QxVec3f(90, 0, 0));
    scene.visual(root, "floor", QxVec3f(20, 0, -2));
    QxNode* pins = scene.group(root, "pins", "transparent");
    QxVisual* pinNear = scene.visual(pins, "pinNear", QxVec3f(10, 0, 0));
    // Mode 5 and above count as no mode.
    scene.setMode(*pinNear, 5);
    scene.visual(pins, "pinFar", QxVec3f(60, 0, 0));
    // Nearest, but over the others: drawn first among the transparent ones.
    scene.visual(pins, "label", QxVec3f(5, 0, 0), 1);
    QxNode* overlay = scene.group(root, "overlay", "overlay", 3);
    scene.visual(overlay, "logo", QxVec3f(15, 1, 0));
    QxNode* inner = scene.group(overlay, "inner");
    scene.visual(inner, "text", QxVec3f(15, 0, 0));
    QxVisual* badge = scene.visual(overlay, "badge", QxVec3f(40, 0, 0));
    badge->editRenderContext()->setRenderBin(scene.viewer.getRenderBins()->getBin("transparent"));
    QxNode* hidden = scene.group(root, "hidden", "", 0);
    scene.visual(hidden, "ghost", QxVec3f(20, 0, 0));
    scene.setMode(*scene.visual(root, "fading", QxVec3f(20, 0, 0)), 2);
    scene.visual(root, "behind", QxVec3f(-20, 0, 0));

    // Depths run from label's 4 to sky's 91: near 0.9 x 4, far 1.1 x 91.
    const Log first = frameOf("startFrame near 3.6 far 100.1",
                              {"sky", "floor", "label", "pinFar", "badge", "pinNear", "text", "logo"});
    // The first tick also runs the pending-task step (the viewer queues a task when it is made), which
    // opens the renderer's frame before the draw.
    Log firstWithTasks = first;
    firstWithTasks.erase(firstWithTasks.begin() + 1, firstWithTasks.begin() + 3);
    firstWithTasks.insert(firstWithTasks.begin() + 1, {first[2], "checkError", "checkError"});
    EXPECT_EQ(scene.tick(), firstWithTasks);
    EXPECT_EQ(scene.viewer.getFrameCount(), 1u);

    // Nothing changed and nothing asked for a frame: nothing is drawn.
    EXPECT_EQ(scene.tick(), Log{});

    // A redraw without a change draws the last cull's queue again: a mode changed in place, unannounced, is
    // not seen.
    QxSpatialContext* pinMode = pinNear->getContext(scene.viewer.getTagMap()->getOrCreateTag("cull"));
    ASSERT_TRUE(pinMode);
    static_cast<QxIntContext*>(pinMode)->setValue(0);
    scene.viewer.requestRedraw(false);
    EXPECT_EQ(scene.tick(), first);

    // Announced, the context change culls again and asks for the frame itself.
    pinNear->setContextDirty(true);
    EXPECT_EQ(scene.tick(), frameOf("startFrame near 3.6 far 100.1",
                                    {"sky", "floor", "label", "pinFar", "badge", "text", "logo"}));

    // A moved camera culls again: every depth grows by 10.
    scene.viewer.getCamera()->setPosition(QxVec3f(-10, 0, 0));
    EXPECT_EQ(scene.tick(), frameOf("startFrame near 12.6 far 111.1",
                                    {"sky", "floor", "label", "pinFar", "badge", "text", "logo"}));

    // With nothing visible the planes fall back to the minimum near and the largest ratio.
    for (QxSpatial* node :
         {static_cast<QxSpatial*>(background), static_cast<QxSpatial*>(pins), static_cast<QxSpatial*>(overlay)})
        scene.setMode(*node, 0);
    scene.setMode(*scene.root().getChild(1), 1);
    scene.root().setContextDirty(true);
    EXPECT_EQ(scene.tick(), frameOf("startFrame near 0.5 far 50000", {}));
}

TEST(Frame, AnUpdateCallbackReportingAChangeCullsAndDrawsAgain)
{
    FrameScene scene;
    QxVisual* floor = scene.visual(&scene.root(), "floor", QxVec3f(20, 0, 0));
    QxRefPtr<ChangeReporter> reporter(new ChangeReporter());
    floor->addUpdateCallback(reporter.get());
    EXPECT_FALSE(scene.tick().empty());
    EXPECT_TRUE(scene.tick().empty());

    reporter->mOn = true;
    EXPECT_EQ(scene.tick(), frameOf("startFrame near 17.1 far 23.1", {"floor"}));
    EXPECT_EQ(scene.tick(), frameOf("startFrame near 17.1 far 23.1", {"floor"}));
    reporter->mOn = false;
    EXPECT_TRUE(scene.tick().empty());
}

// A scene with nothing in view must go idle: a group that fails the view test still gets its world bound,
// or the root stays marked and every update culls and draws again.
TEST(Frame, AnEmptySceneOrOneOutOfViewGoesIdleAfterItsFirstFrame)
{
    struct Case
    {
        const char* name;
        std::function<void(FrameScene&)> build;
    };
    const Case cases[] = {
        {"empty", [](FrameScene&) {}},
        {"behind the camera",
         [](FrameScene& scene) { scene.visual(scene.group(&scene.root(), "group"), "back", QxVec3f(-20, 0, 0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameScene scene;
        c.build(scene);
        scene.tick();
        EXPECT_TRUE(scene.tick().empty());
        EXPECT_FALSE(scene.viewer.isRedrawRequested());
    }
}

// A file texture that is not loaded yet: the frame binds the null texture and draws nothing of the pass;
// the end of the frame queues its load; once loaded it is drawn in the next frame. Releasing the renderer's
// objects empties its registries, and the next frame realises everything again.
TEST(Frame, AFileTextureIsLoadedAfterTheFrameThatNeedsItAndDrawnInTheNext)
{
    FrameScene scene;
    TempDir dir;
    ImageFiles::PngLayout layout;
    layout.rows = {{255, 0, 0, 0, 255, 0}, {0, 0, 255, 255, 255, 255}};
    const std::string path = dir.file("tiles.png");
    std::ofstream(path, std::ios::binary) << ImageFiles::makePng(layout);

    using namespace DrawTestSupport;
    QxRefPtr<QxRenderingTechnique> textured = technique("textured", {{1, true}});
    QxRefPtr<QxGeometry> floorGeometry = triangle();
    QxRefPtr<QxRenderBatch> floorBatch = batch(floorGeometry.get(), textured.get());
    QxRefPtr<QxTexture2D> tiles(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, path));
    textured->getPassStateSet(0)->getShaderParameters()->getSampler(0)->setTexture(tiles.get());
    QxRefPtr<QxVisual> room = visual("room", {floorBatch});
    room->setLocalBound(new QxBoundingSphere(QxVec3f(0, 0, 0), 1.0f));
    room->editLocalTransform().setTranslation(QxVec3f(20, 0, 0));
    room->setWorldTransformDirty(true, true);
    scene.root().addChild(room.get());
    scene.renderer->name(floorGeometry.get(), "floor");
    scene.renderer->name(tiles.get(), "tiles");

    const std::initializer_list<std::string> drawing = {"enableNullTexture", "enable", "drawGeometry"};
    auto texturing = [&] {
        Log kept;
        for (const std::string& line : scene.renderer->lines(drawing))
            if (line.rfind("enable ", 0) != 0 || line.find("tiles") != std::string::npos)
                kept.push_back(line);
        return kept;
    };

    scene.tick();
    EXPECT_EQ(texturing(), Log{"enableNullTexture 0"});
    // The end of the frame queued the load.
    EXPECT_EQ(scene.viewer.getLoadQueue()->size(), 1u);
    EXPECT_TRUE(tiles->isLoading());

    // Until the load has run the texture waits, and no second load is queued.
    scene.viewer.requestRedraw(false);
    scene.tick();
    EXPECT_EQ(texturing(), Log{"enableNullTexture 0"});
    EXPECT_EQ(scene.viewer.getLoadQueue()->size(), 1u);

    // A load worker runs it (here on the main thread); the next tick completes it and draws.
    QxLoadWorker worker(scene.viewer.getLoadQueue(), {}, {});
    ASSERT_TRUE(worker.runOne());
    EXPECT_TRUE(scene.viewer.isRedrawRequested());
    scene.tick();
    EXPECT_EQ(texturing(), (Log{"enable Texture2D tiles 0", "drawGeometry floor"}));
    EXPECT_FALSE(tiles->isLoading());
    EXPECT_EQ(tiles->getLoadJob(), nullptr);
    EXPECT_TRUE(scene.renderer->isRegistered(tiles.get()));

    scene.viewer.getRenderer()->releaseRenderObjects(false);
    EXPECT_EQ(scene.renderer->registered(), 0u);
    // The released file texture is loaded again before it is drawn again.
    scene.viewer.requestRedraw(false);
    scene.tick();
    EXPECT_EQ(texturing(), Log{"enableNullTexture 0"});
    ASSERT_TRUE(worker.runOne());
    scene.tick();
    EXPECT_EQ(texturing(), (Log{"enable Texture2D tiles 0", "drawGeometry floor"}));
}
