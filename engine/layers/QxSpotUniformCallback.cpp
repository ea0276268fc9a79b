/*
 * Passes changed spot records on to the shader uniforms of one drawable. The records are created
 * with the callback and filled from outside, and their changed flags keep unchanged values from
 * being written again. An update looks up each changed record's uniform by name in every batch,
 * clears the flag and tells the visitor that something changed.
 */
#include "layers/QxSpotUniformCallback.h"

#include "layers/QxSpotUpdater.h"
#include "objects/QxVisual.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxUpdateVisitor.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"

#include <cassert>
#include <string>

QxSpotUniformCallback::QxSpotUniformCallback(QxSpotUpdater* updater, unsigned count) : mUpdater(updater)
{
    for (unsigned i = 0; i < count; ++i)
        mRecords.emplace_back(new QxSpotUniformRecord());
}

QxSpotUniformCallback::~QxSpotUniformCallback() = default;

QxSpotUniformRecord* QxSpotUniformCallback::getRecord(unsigned index) const
{
    // The assertion disappears in builds with NDEBUG, so callers have to keep the index in range.
    assert(index < mRecords.size());
    return mRecords[index].get();
}

void QxSpotUniformCallback::notifyUpdateBound(QxSpatial::CallbackType, QxSpatial*, QxNodeVisitor*) {}

void QxSpotUniformCallback::notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial,
                                         QxUpdateVisitor* visitor)
{
    QxVisual* visual = spatial ? spatial->asVisual() : nullptr;
    if (type != QxSpatial::eUpdateCallback || !visual)
        return;
    QxModel* model = visual->getModel();
    bool changed = false;
    for (size_t i = 0; i < mRecords.size(); ++i) {
        QxSpotUniformRecord& record = *mRecords[i];
        if (!record.isChanged())
            continue;
        // The position in the array selects the uniform: record 2 goes to "uSpots[2]".
        const std::string name = "uSpots[" + std::to_string(i) + "]";
        // A drawable without a model gives an empty list, and the loop is skipped.
        for (const QxRefPtr<QxRenderBatch>& batch :
             model ? model->getRenderBatches() : std::vector<QxRefPtr<QxRenderBatch>>()) {
            QxRenderingTechniqueInstance* technique = batch ? batch->getTechnique() : nullptr;
            QxShaderParameters* parameters = technique && technique->getNbPasses() > 0
                                                 ? technique->getPassStateSet(0)->getShaderParameters()
                                                 : nullptr;
            // A batch that does not declare the name yields -1 and is passed over.
            const int index = parameters ? parameters->getValueIndex(name) : -1;
            if (QxShaderValue* value = index >= 0 ? parameters->editValue(index) : nullptr)
                value->setFloats(record.getValue()->getFloats(), 3);
        }
        // Cleared after all batches have been served, so one change reaches each of them.
        record.setChanged(false);
        changed = true;
    }
    if (changed && visitor)
        visitor->setChanged();
}
