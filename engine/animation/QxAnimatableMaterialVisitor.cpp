/*
 * Visits the visuals under a node and copies the changed values of an animatable material into the
 * first pass of each render batch. It only reads the material: the flags stay set for the whole
 * traversal, so every batch receives the same changes, and the caller clears them afterwards.
 */
#include "animation/QxAnimatableMaterialVisitor.h"

#include "animation/QxAnimatableMaterial.h"
#include "animation/QxFloatAnimationTarget.h"
#include "animation/QxVec4AnimationTarget.h"
#include "objects/QxVisual.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderstates/QxMaterialState.h"
#include "renderstates/QxStateSet.h"

QxAnimatableMaterialVisitor::QxAnimatableMaterialVisitor(const QxAnimatableMaterial& material)
    : QxNodeVisitor(eTraverseAllChildren, eDepthFirst), mMaterial(material)
{}

QxAnimatableMaterialVisitor::~QxAnimatableMaterialVisitor() = default;

void QxAnimatableMaterialVisitor::apply(QxVisual& visual)
{
    QxModel* model = visual.getModel();
    if (!model)
        return;
    for (const QxRefPtr<QxRenderBatch>& batch : model->getRenderBatches()) {
        // A batch without a technique, or whose technique has no passes, ends up with a null pass
        // and is skipped.
        QxRenderingTechniqueInstance* technique = batch ? batch->getTechnique() : nullptr;
        QxStateSet* pass = technique && technique->getNbPasses() > 0 ? technique->getPassStateSet(0) : nullptr;
        if (!pass || !pass->getMaterialState())
            continue;
        // An inherited state is shared with other batches: this batch's colours go into a state of its own.
        QxMaterialState* state = pass->editMaterialState();
        // Each property is tested separately, so one that no animation touched keeps what the
        // state holds. If only diffuse changed, the other five setters are not called.
        if (mMaterial.getAmbient()->isChanged())
            state->setAmbient(mMaterial.getAmbient()->getVector());
        if (mMaterial.getDiffuse()->isChanged())
            state->setDiffuse(mMaterial.getDiffuse()->getVector());
        if (mMaterial.getSpecular()->isChanged())
            state->setSpecular(mMaterial.getSpecular()->getVector());
        if (mMaterial.getEmission()->isChanged())
            state->setEmission(mMaterial.getEmission()->getVector());
        if (mMaterial.getShininess()->isChanged())
            state->setShininess(mMaterial.getShininess()->getFloat());
        if (mMaterial.getTexEnvCombine()->isChanged())
            state->setTexEnvCombine(mMaterial.getTexEnvCombine()->getFloat());
        // Must follow the setters, so that the shader values are updated from the new colours and
        // scalars.
        state->updateShaderValues();
        pass->invalidate();
    }
}
