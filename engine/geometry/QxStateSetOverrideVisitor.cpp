/*
 * Walks a subtree depth first and copies render states from one source set into the batches it
 * meets. The traversal hands over each visual, whose model's batches go one by one to the batch
 * overload. That overload finds the first pass's set, runs assignState once per state kind and
 * then invalidates the set.
 */
#include "geometry/QxStateSetOverrideVisitor.h"

#include "objects/QxVisual.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderstates/QxAlphaState.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxClearState.h"
#include "renderstates/QxColorMaskState.h"
#include "renderstates/QxCullState.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxFogState.h"
#include "renderstates/QxLightingState.h"
#include "renderstates/QxMaterialState.h"
#include "renderstates/QxStateSet.h"
#include "renderstates/QxStencilState.h"
#include "renderstates/QxWireState.h"

namespace {

// Getter and editor come as member pointers so that one body serves the different kinds; State is
// deduced from both, so a mismatched pair does not compile.
template <class State>
void assignState(State* (QxStateSet::*get)() const, State* (QxStateSet::*edit)(), const QxStateSet& from,
                 QxStateSet& to)
{
    // The edit call sits inside the test, so a kind missing from the source never requests an
    // editable state from the target.
    if (const State* state = (from.*get)())
        *(to.*edit)() = *state;
}

} // namespace

// The reference in mStates keeps the set alive as long as the visitor; a null set is accepted and
// makes each batch visit do nothing.
QxStateSetOverrideVisitor::QxStateSetOverrideVisitor(const QxStateSet* states)
    : QxNodeVisitor(eTraverseAllChildren, eDepthFirst), mStates(states)
{}

QxStateSetOverrideVisitor::~QxStateSetOverrideVisitor() = default;

void QxStateSetOverrideVisitor::apply(QxVisual& visual)
{
    if (QxModel* model = visual.getModel())
        for (const QxRefPtr<QxRenderBatch>& batch : model->getRenderBatches())
            if (batch)
                apply(*batch);
}

void QxStateSetOverrideVisitor::apply(QxRenderBatch& batch)
{
    QxRenderingTechniqueInstance* technique = batch.getTechnique();
    QxStateSet* target = technique ? technique->getPassStateSet(0) : nullptr;
    if (!target || !mStates)
        return;
    const QxStateSet& from = *mStates;
    assignState(&QxStateSet::getAlphaState, &QxStateSet::editAlphaState, from, *target);
    assignState(&QxStateSet::getBlendState, &QxStateSet::editBlendState, from, *target);
    assignState(&QxStateSet::getCullState, &QxStateSet::editCullState, from, *target);
    assignState(&QxStateSet::getClearState, &QxStateSet::editClearState, from, *target);
    assignState(&QxStateSet::getColorMaskState, &QxStateSet::editColorMaskState, from, *target);
    assignState(&QxStateSet::getDepthState, &QxStateSet::editDepthState, from, *target);
    assignState(&QxStateSet::getFogState, &QxStateSet::editFogState, from, *target);
    assignState(&QxStateSet::getLightingState, &QxStateSet::editLightingState, from, *target);
    assignState(&QxStateSet::getMaterialState, &QxStateSet::editMaterialState, from, *target);
    assignState(&QxStateSet::getStencilState, &QxStateSet::editStencilState, from, *target);
    assignState(&QxStateSet::getWireState, &QxStateSet::editWireState, from, *target);
    // Comes after the last assignment, so one call covers all eleven kinds.
    target->invalidate();
}
