#include "Renderer/QxModel.h"

#include "Renderer/QxRenderBatch.h"

QxModel::QxModel() = default;

QxModel::~QxModel() = default;

void QxModel::addRenderBatch(QxRenderBatch* batch)
{
    mRenderBatches.emplace_back(batch);
}
