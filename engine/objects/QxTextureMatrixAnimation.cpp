/*
 * Animates a texture matrix from the clock at each update of a visual. The matrix is computed
 * afresh from the current cycle phase, the mode and the vector, then written into the first pass
 * of each batch that declares the value. No progress is stored between updates, so a skipped frame
 * causes no drift, and a new period can make the motion jump.
 */
#include "objects/QxTextureMatrixAnimation.h"

#include "clock/QxTimeHelpers.h"
#include "objects/QxVisual.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxUpdateVisitor.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"

#include <cmath>
#include <numbers>

namespace {

float phase(double periodSeconds)
{
    return Qx::getCyclePhase(static_cast<float>(periodSeconds));
}

} // namespace

QxTextureMatrixAnimation::QxTextureMatrixAnimation(int mode, double periodSeconds, const QxVec3f& vector)
    : mMode(mode), mPeriod(periodSeconds), mVector(vector), mHasBaseMatrix(false)
{}

QxTextureMatrixAnimation::QxTextureMatrixAnimation(int mode, double periodSeconds, const QxVec3f& vector,
                                                   const QxMatrix4f& baseMatrix)
    : mMode(mode), mPeriod(periodSeconds), mVector(vector), mBaseMatrix(baseMatrix), mHasBaseMatrix(true)
{}

QxMatrix4f QxTextureMatrixAnimation::computeMatrix() const
{
    QxMatrix4f m;
    switch (mMode) {
    case eTimeTranslate:
        // Each axis has a cycle of its own, its vector component times the period, so a larger
        // component scrolls more slowly. With a period of 4 and a component of 0.5, that axis
        // moves one whole texture unit every 2 seconds; the jump back at the end of a cycle does
        // not show on a repeating texture.
        m = QxMatrix4f::translation(-phase(mVector[0] * mPeriod), -phase(mVector[1] * mPeriod),
                                    -phase(mVector[2] * mPeriod));
        break;
    case eSinScale: {
        // The sine runs between -1 and 1 once per period, so a component of 0.2 scales its axis
        // between 0.8 and 1.2, and a component of 0 leaves it at 1.
        const float w = std::sin(2.0f * std::numbers::pi_v<float> * phase(mPeriod));
        m = QxMatrix4f::scale(1.0f + mVector[0] * w, 1.0f + mVector[1] * w, 1.0f + mVector[2] * w);
        break;
    }
    case eSinTranslate: {
        const float w = std::sin(2.0f * std::numbers::pi_v<float> * phase(mPeriod));
        // Swings to both sides of the rest position: a component of 0.1 moves its axis between
        // -0.1 and 0.1.
        m = QxMatrix4f::translation(mVector[0] * w, mVector[1] * w, mVector[2] * w);
        break;
    }
    default:
        break;
    }
    return mHasBaseMatrix ? m * mBaseMatrix : m;
}

// Only texture coordinates move, so the node's bound needs no widening.
void QxTextureMatrixAnimation::notifyUpdateBound(QxSpatial::CallbackType, QxSpatial*, QxNodeVisitor*) {}

void QxTextureMatrixAnimation::notifyUpdate(QxSpatial::CallbackType, QxSpatial* spatial, QxUpdateVisitor* visitor)
{
    // The cast below is unchecked and relies on this type test.
    if (!isKindOf(spatial, "QxVisual"))
        return;
    QxModel* model = static_cast<QxVisual*>(spatial)->getModel();
    if (!model)
        return;
    // Computed once ahead of the loop, so that all batches show the same moment of the cycle.
    const QxMatrix4f m = computeMatrix();
    for (const QxRefPtr<QxRenderBatch>& batch : model->getRenderBatches()) {
        QxRenderingTechniqueInstance* instance = batch ? batch->getTechnique() : nullptr;
        if (!instance || instance->getNbPasses() == 0)
            continue;
        QxShaderParameters* parameters = instance->getPassStateSet(0)->getShaderParameters();
        if (!parameters)
            continue;
        if (QxShaderValue* value = parameters->editValue(parameters->getValueIndex("uDiffuseMatrix")))
            value->setFloats(m.data(), 16);
    }
    // Reported for a visual with a model at every update, even if no batch took the matrix.
    if (visitor)
        visitor->setChanged();
}
