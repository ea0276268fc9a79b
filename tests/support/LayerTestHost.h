/*
 * Gives layer tests a host made of real engine parts, with render bins that count instead of
 * drawing. The host fills its bins and techniques first, then builds the archive manager on itself
 * and the model manager on that; teardown runs the other way, after the load queue is cleared.
 * Layers reach the parts through the overridden getters, and what they report back ends up in the
 * redraw counters and the failure list. The free functions serve both ends of a test:
 * visualWithBatches makes input, while passValue and techniqueOf read what a batch was given.
 */
#pragma once

#include "application/loading/QxConfig.h"
#include "application/loading/QxLoadQueue.h"
#include "archivemanager/QxArchiveManager.h"
#include "archivemanager/QxArchiveManagerHost.h"
#include "buffers/QxDataBuffer.h"
#include "camera/QxCamera2.h"
#include "geometry/QxModelManager.h"
#include "objects/QxVisual.h"
#include "renderbins/QxRenderBin.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxGraphicsBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexFormat.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxSpatialTagMap.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "textures/QxTextureLibrary.h"
#include "textures/QxTextureSampler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A bin that only counts what it was given.
class CountingBin : public QxRenderBin
{
public:
    // The node is neither examined nor kept, so the same node added twice counts twice, and the
    // count is not reset between frames unless the test does it.
    void add(QxRenderNode*, const QxRenderCamera*) override { ++mAdded; }
    void draw(QxDrawList&) override {}
    void forEach(const std::function<void(QxRenderNode&)>&) override {}
    int mAdded = 0;
};

// A technique of one pass whose state set declares the given uniforms (each a value of its kind, zeroed)
// and samplers.
inline void defineTechnique(QxRenderingTechniqueLibrary& library, const std::string& name,
                            const std::vector<std::pair<std::string, int>>& values,
                            const std::vector<std::string>& samplers)
{
    QxRenderingTechnique* technique = library.getOrCreateTechnique(name);
    QxRefPtr<QxStateSet> pass(new QxStateSet());
    // The sampler count comes first, then the value count. Both tables are sized here, so the
    // loops below fill exactly the slots 0 to size - 1: two values and one sampler give value
    // slots 0 and 1 and sampler slot 0.
    QxRefPtr<QxShaderParameters> parameters(
        new QxShaderParameters(static_cast<int>(samplers.size()), static_cast<int>(values.size())));
    for (size_t i = 0; i < values.size(); ++i)
        parameters->setValue(static_cast<int>(i), values[i].first, new QxShaderValue(values[i].second));
    for (size_t i = 0; i < samplers.size(); ++i)
        parameters->setSampler(static_cast<int>(i), samplers[i], new QxTextureSampler());
    pass->setShaderParameters(parameters.get());
    // Only pass 0 is filled, which is also the one pass that passValue looks at.
    technique->setPassStateSet(0, pass.get());
}

// What the layers use of a viewer: tag map, configuration, techniques, textures, bins, models, camera and
// load queue; and the archive manager built on them.
class LayerTestHost : public QxArchiveManagerHost
{
public:
    LayerTestHost()
    {
        // The bins are reachable by these names through getRenderBinRegistry(); a test reads
        // mAdded there to see how many nodes went to each.
        mBins.addBin("scene", new CountingBin());
        mBins.addBin("transparent", new CountingBin());
        // The first technique is the library's fallback for names it does not have.
        defineTechnique(mTechniques, "aPlainTechnique", {{"uCMatrix", QxShaderValue::eCT_Float4x4}}, {});
        defineTechnique(mTechniques, "sceneColoredWithTransform",
                        {{"uCMatrix", QxShaderValue::eCT_Float4x4}, {"uLayerAlpha", QxShaderValue::eCT_Float1}},
                        {});
        defineTechnique(
            mTechniques, "sceneTexturedWithTransformWithLight",
            {{"uDiffuseMatrix", QxShaderValue::eCT_Float4x4}, {"uLayerAlpha", QxShaderValue::eCT_Float1}},
            {"sDiffuse"});
        // Built in the constructor body because the manager receives this host: by now every
        // member it can ask for through the getters exists, except the model manager, for which
        // getModelManager() still returns null.
        mManager = std::make_unique<QxArchiveManager>(&mTags, this, 2);
        mModels = std::make_unique<QxModelManager>(*mManager);
    }
    ~LayerTestHost() override
    {
        // Cleared first, while the managers and the failure list still exist. Member order alone
        // would destroy the queue after all of them, and entries left in it could then outlive
        // what they refer to.
        mQueue.clear();
        // The model manager was built on a reference to the archive manager, so it has to go
        // before it.
        mModels.reset();
        mManager.reset();
    }

    QxCamera2* getCamera() override { return &mCamera; }
    // One call raises one counter: true counts in mRedraws, false in mChanges. A true followed by
    // two falses leaves them at 1 and 2.
    void requestRedraw(bool redraw) override { ++(redraw ? mRedraws : mChanges); }
    QxLoadQueue* getLoadQueue() override { return &mQueue; }
    QxRenderingTechniqueLibrary* getTechniqueLibrary() override { return &mTechniques; }
    QxConfig* getConfig() override { return &mConfig; }
    QxTextureLibrary* getTextureLibrary() override { return &mTextures; }
    QxRenderBinRegistry* getRenderBinRegistry() override { return &mBins; }
    QxModelManager* getModelManager() override { return mModels.get(); }
    void reportLoadFailure(const std::string& message) override
    {
        // The lock lets a failure be reported on one thread while another reads the list through
        // failures().
        std::lock_guard<std::mutex> lock(mFailuresMutex);
        mFailures.push_back(message);
    }
    std::vector<std::string> failures()
    {
        std::lock_guard<std::mutex> lock(mFailuresMutex);
        // Returns a copy made under the lock, so the caller can go through it while further
        // failures arrive; it does not show those later ones.
        return mFailures;
    }

    QxArchiveManager& manager() { return *mManager; }

    QxSpatialTagMap mTags;
    QxConfig mConfig;
    QxRenderingTechniqueLibrary mTechniques;
    QxTextureLibrary mTextures;
    QxRenderBinRegistry mBins;
    QxCamera2 mCamera{true};
    QxLoadQueue mQueue;
    int mRedraws = 0;
    int mChanges = 0;

private:
    std::mutex mFailuresMutex;
    std::vector<std::string> mFailures;
    // Declared after the parts it is built on and before mModels, so that reverse member
    // destruction also agrees with the order in the destructor.
    std::unique_ptr<QxArchiveManager> mManager;
    std::unique_ptr<QxModelManager> mModels;
};

// The shader value of a uniform in the first pass of a batch's technique instance, or null.
inline QxShaderValue* passValue(const QxRenderBatch& batch, const std::string& name)
{
    QxRenderingTechniqueInstance* technique = batch.getTechnique();
    QxShaderParameters* parameters =
        technique && technique->getNbPasses() > 0 ? technique->getPassStateSet(0)->getShaderParameters() : nullptr;
    // A missing technique, a technique without passes and a pass without parameters all end here
    // as index -1, the same as an unknown name, so a null result does not tell them apart.
    const int index = parameters ? parameters->getValueIndex(name) : -1;
    return index >= 0 ? parameters->getValue(index) : nullptr;
}

inline std::string techniqueOf(const QxRenderBatch& batch)
{
    // Goes from the batch's instance to the technique it was made from, since the name belongs to
    // the latter; a batch without one gives "none".
    return batch.getTechnique() ? batch.getTechnique()->getTechnique()->getName() : std::string("none");
}

// A visual of `batches` render batches, each drawing one triangle.
inline QxVisual* visualWithBatches(int batches)
{
    QxRefPtr<QxModel> model(new QxModel());
    for (int i = 0; i < batches; ++i) {
        QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString("P3f"));
        QxRefPtr<QxVertexBuffer> vertices(new QxVertexBuffer(format.get(), 3, QxGraphicsBuffer::eUsageStatic));
        // Three corners of three floats, copied in one go. The last z is the batch number, which
        // tells the batches apart: batch 0 ends at (0, 1, 0), batch 2 at (0, 1, 2).
        const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, float(i)};
        std::memcpy(vertices->getData()->getData(), positions, sizeof(positions));
        // With no index buffer the three vertices are drawn in stored order.
        model->addRenderBatch(new QxRenderBatch(new QxGeometry(QxGeometry::eTriangles, vertices.get(), nullptr)));
    }
    // A count of zero still gives a visual, whose model has no batches.
    return new QxVisual(model.get());
}
