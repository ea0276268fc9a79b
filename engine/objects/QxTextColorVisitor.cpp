/*
 * Walks a node and its children and, at each visual, overwrites one shader value per render batch
 * with the colour given at construction. The way to that value leads from the model through batch,
 * technique, first pass and parameters; where a link is absent, that batch is skipped and the walk
 * goes on.
 */
#include "objects/QxTextColorVisitor.h"

#include "objects/QxVisual.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderstates/QxStateSet.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"

QxTextColorVisitor::QxTextColorVisitor(const QxEngine::QxColor& color)
    : QxNodeVisitor(eTraverseAllChildren, eDepthFirst), mColor(color)
{}

QxTextColorVisitor::~QxTextColorVisitor() = default;

void QxTextColorVisitor::apply(QxVisual& visual)
{
    QxModel* model = visual.getModel();
    if (!model)
        return;
    const float rgba[4] = {mColor.mRed, mColor.mGreen, mColor.mBlue, mColor.mAlpha};
    for (const QxRefPtr<QxRenderBatch>& batch : model->getRenderBatches()) {
        QxRenderingTechniqueInstance* technique = batch ? batch->getTechnique() : nullptr;
        QxStateSet* pass = technique && technique->getNbPasses() > 0 ? technique->getPassStateSet(0) : nullptr;
        QxShaderParameters* parameters = pass ? pass->getShaderParameters() : nullptr;
        // -1 covers a missing parameter block as well, so the single test below guards editValue
        // in both cases.
        const int index = parameters ? parameters->getValueIndex("uUniformColor") : -1;
        if (QxShaderValue* value = index >= 0 ? parameters->editValue(index) : nullptr)
            value->setFloats(rgba, 4);
    }
}
