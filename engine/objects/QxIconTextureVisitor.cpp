/*
 * Visits the visuals under a node and swaps the texture in the first pass of each batch's
 * technique. A batch that lacks a link on the way from technique to sampler is skipped, and the
 * remaining batches are still tried. The visitor holds a counted reference to the texture during
 * the walk.
 */
#include "objects/QxIconTextureVisitor.h"

#include "objects/QxVisual.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderstates/QxStateSet.h"
#include "shadervalues/QxShaderParameters.h"
#include "textures/QxGraphicsTexture.h"
#include "textures/QxTextureSampler.h"

QxIconTextureVisitor::QxIconTextureVisitor(QxGraphicsTexture* texture)
    : QxNodeVisitor(eTraverseAllChildren, eBreadthFirst), mTexture(texture)
{}

QxIconTextureVisitor::~QxIconTextureVisitor() = default;

void QxIconTextureVisitor::apply(QxVisual& visual)
{
    QxModel* model = visual.getModel();
    if (model == nullptr)
        return;
    for (const QxRefPtr<QxRenderBatch>& batch : model->getRenderBatches()) {
        QxRenderingTechniqueInstance* technique = batch ? batch->getTechnique() : nullptr;
        if (technique == nullptr || technique->getNbPasses() < 1)
            continue;
        QxStateSet* pass = technique->getPassStateSet(0);
        QxShaderParameters* parameters = pass ? pass->getShaderParameters() : nullptr;
        if (parameters == nullptr)
            continue;
        const int unit = parameters->getSamplerIndex("sDiffuse");
        if (unit < 0)
            continue;
        QxTextureSampler* sampler = parameters->editSampler(unit);
        if (sampler == nullptr)
            continue;
        sampler->setTexture(mTexture.get());
        // Not reset between walks: a visitor applied twice still reports a change from the first.
        mChanged = true;
        // The sampler was edited in place through a pointer, so the pass is told separately.
        pass->invalidate();
    }
}
