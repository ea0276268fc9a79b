#pragma once

#include "classes/QxObject.h"

#include <vector>

class QxRenderBatch;

// A visual's model: its render batches in order. The renderer draws them from the last to the first;
// entries may be null (a model read from an archive keeps a slot for an object that was not a batch).
class QxModel : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxModel)

public:
    // The texture ids that models and the sky look up in the texture library, by slot: the sky's six faces,
    // the ground materials, and the sky cube.
    enum TextureSlot
    {
        eSkyBox0,
        eSkyBox1,
        eSkyBox2,
        eSkyBox3,
        eSkyBox4,
        eSkyBox5,
        eSand,
        eAsphalt,
        eGrass,
        eWaterNormal,
        eWind,
        eSkyBox,
        eTextureSlotCount
    };
    // The slot's texture id ("eSkyBox0" ... "eSkyBox"); "" outside the table.
    static const char* getTextureSlotName(int slot);

    QxModel();
    // A deep copy: each batch copied with its own copy constructor (shared geometry, own technique
    // instance), in order; a null entry stays null.
    QxModel(const QxModel& other);
    QxModel& operator=(const QxModel&) = delete;
    ~QxModel() override;

    std::vector<QxRefPtr<QxRenderBatch>>& getRenderBatches() { return mRenderBatches; }
    const std::vector<QxRefPtr<QxRenderBatch>>& getRenderBatches() const { return mRenderBatches; }
    void addRenderBatch(QxRenderBatch* batch);

private:
    std::vector<QxRefPtr<QxRenderBatch>> mRenderBatches;
};
