#pragma once

#include "support/RequiredDevices.h"
#include "support/TestEngine.h"
#include "support/TestFiles.h"

#include "application/QxEngineContextImpl.h"
#include "application/QxEngineImpl.h"
#include "application/QxFontManager.h"
#include "application/QxViewer.h"
#include "archivemanager/QxArchiveManager.h"
#include "labels/QxTextLabelManager.h"
#include "layers/QxLayerRegistry.h"
#include "objects/QxVisual.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderer.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderstates/QxStateSet.h"
#include "shadervalues/QxShaderParameters.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureSampler.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TextTestSupport {

// The labels' default font of the system (fonts-dejavu-core); "" when it is not installed.
inline const std::string& systemFont()
{
    static const std::string font = QX_TEST_FONT;
    return font;
}

// An engine context and engine object over a bundle whose fonts folder ("config/" beside the bundle's
// folder) holds the system's DejaVuSans.ttf, with one dataset of an empty layer. `loadThreads` is the
// configuration's flag (0: load requests run on the main thread, in the frame's update); with
// `startLoading` the dataset is loaded and its scene set up, which starts the load threads. Torn down as
// the application does it: the context first.
class TextEngine
{
public:
    explicit TextEngine(int loadThreads = 0, bool startLoading = true)
    {
        std::filesystem::create_directories(mDir.file("bundle"));
        std::filesystem::create_directories(mDir.file("config"));
        mDir.write("config/DejaVuSans.ttf", readFile(systemFont()));
        mConfigPath =
            mDir.write("bundle/qx_config.xml", "<qxconfig><datasets>" + datasetsXml({{"d", {"plain"}}}) +
                                                   "</datasets><flags><flag name=\"loadThreads\" value=\"" +
                                                   std::to_string(loadThreads) + "\"/></flags></qxconfig>");
        mContext = std::make_unique<QxEngine::QxEngineContextImpl>();
        viewer().getArchiveManager()->getLayerRegistry()->registerLoader("QxEmptyLayer", new EmptyLayerLoader());
        EXPECT_EQ(viewer().setupFromConfiguration(mConfigPath, 0, ""), 0);
        mEngine = std::make_unique<QxEngine::QxEngineImpl>(mContext.get());
        if (startLoading) {
            EXPECT_EQ(viewer().loadDataset(0), 0);
            viewer().runPendingTasks();
        }
    }
    ~TextEngine()
    {
        mContext.reset();
        mEngine.reset();
    }

    QxEngine::QxViewer& viewer() { return *mContext->getViewer(); }
    QxTextLabelManager& labels() { return *viewer().getTextLabelManager(); }
    QxEngine::QxEngineImpl& engine() { return *mEngine; }
    QxFontManager& fonts() { return *mEngine->getFontManager(); }
    const std::string& configPath() const { return mConfigPath; }

    // One tick of the frame loop in which `drawn` is drawn (null: nothing of the test's).
    void frame(const QxVisual* drawn)
    {
        update();
        draw(drawn);
    }
    // Ticks until `done` holds after a tick's update and pending-task steps, where load requests complete
    // (the draw that follows may release a file texture's pixels once it has uploaded them); at most `ticks`.
    bool runUntil(const QxVisual* drawn, const std::function<bool()>& done, int ticks = 8)
    {
        for (int i = 0; i < ticks; ++i) {
            update();
            if (done())
                return true;
            draw(drawn);
        }
        return false;
    }
    // The update and pending-task steps of a tick.
    void update()
    {
        QxEngine::QxViewer& v = viewer();
        v.update();
        if (v.hasPendingWork())
            v.runPendingTasks();
    }
    // The draw and end-of-frame steps of a tick, drawing the visuals (null entries are skipped). The null
    // renderer binds no texture itself, so the textures of the visuals' first passes are bound here, as a
    // back end binds them when it draws.
    void draw(const std::vector<const QxVisual*>& drawn)
    {
        QxEngine::QxViewer& v = viewer();
        v.draw();
        for (const QxVisual* visual : drawn) {
            const QxModel* model = visual ? visual->getModel() : nullptr;
            if (!model)
                continue;
            v.getRenderer()->renderList(visual);
            for (const QxRefPtr<QxRenderBatch>& batch : model->getRenderBatches()) {
                const QxStateSet* pass =
                    batch && batch->getTechnique() ? batch->getTechnique()->getPassStateSet(0) : nullptr;
                const QxShaderParameters* parameters = pass ? pass->getShaderParameters() : nullptr;
                for (int unit = 0; parameters && unit < parameters->getSamplerCount(); ++unit) {
                    const QxTextureSampler* sampler = parameters->getSampler(unit);
                    const QxGraphicsTexture* texture = sampler ? sampler->getTexture() : nullptr;
                    if (texture && texture->asTexture2D())
                        v.getRenderer()->enable(texture->asTexture2D(), unit);
                }
            }
        }
        v.endFrame();
    }
    void draw(const QxVisual* drawn) { draw(std::vector<const QxVisual*>{drawn}); }

private:
    TempDir mDir;
    std::string mConfigPath;
    std::unique_ptr<QxEngine::QxEngineContextImpl> mContext;
    std::unique_ptr<QxEngine::QxEngineImpl> mEngine;
};

} // namespace TextTestSupport

// Skips the test (fails it under QX_REQUIRE_DEVICES=1) where the system lacks the labels' default font.
#define QX_REQUIRE_TEST_FONT() REQUIRE_LABEL_FONT(TextTestSupport::systemFont())
