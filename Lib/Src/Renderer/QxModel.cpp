/*
 * Keeps a model's render batches as counted references, appended in call order; a null or repeated
 * batch is stored as given.
 */
#include "Renderer/QxModel.h"

#include "Renderer/QxRenderBatch.h"

QxModel::QxModel() = default;

QxModel::QxModel(const QxModel& other) : QxObject()
{
    mRenderBatches.reserve(other.mRenderBatches.size());
    for (const QxRefPtr<QxRenderBatch>& batch : other.mRenderBatches)
        mRenderBatches.emplace_back(batch ? new QxRenderBatch(*batch) : nullptr);
}

QxModel::~QxModel() = default;

void QxModel::addRenderBatch(QxRenderBatch* batch)
{
    mRenderBatches.emplace_back(batch);
}
