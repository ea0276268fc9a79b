/*
 * Maps texture slots to their ids and keeps a model's render batches, which copying a model
 * duplicates one by one.
 */
#include "renderer/QxModel.h"

#include "renderer/QxRenderBatch.h"

const char* QxModel::getTextureSlotName(int slot)
{
    // The slot is the index, so the entries must follow the enumeration's order: slot 6 is eSand.
    static const char* const scNames[eTextureSlotCount] = {"eSkyBox0", "eSkyBox1",     "eSkyBox2", "eSkyBox3",
                                                           "eSkyBox4", "eSkyBox5",     "eSand",    "eAsphalt",
                                                           "eGrass",   "eWaterNormal", "eWind",    "eSkyBox"};
    return slot >= 0 && slot < eTextureSlotCount ? scNames[slot] : "";
}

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
    // A null batch is stored too and takes up an entry.
    mRenderBatches.emplace_back(batch);
}
