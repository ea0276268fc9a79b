/*
 * Stores a QxVisual in two archive layouts and reads it back. Both carry the spatial state first
 * and the model second, and the readers take them in that order. Version 1 puts the spatial
 * entries directly into the visual's own node, while version 2 nests them as a super object. The
 * version 2 reader also sorts a blended visual into the "transparent" bin once its model is
 * attached.
 */
#include "archivemanager/QxArchiveManagerHost.h"
#include "objects/QxObjectSerializers.h"
#include "objects/QxVisual.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxRenderContext.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxSceneSerializers.h"
#include "serializers/QxArchiveReadContext.h"

using QxPropertyReading::readObjectOf;

namespace {

// A visual without a model cannot be read back: readers fail on a missing model.
bool readModel(QxVisual& visual, QxArchiveReadContext& context)
{
    // The cast below relies on the type name asked for here.
    QxRefPtr<QxObject> model = readObjectOf(context, "model", "QxModel");
    if (!model)
        return false;
    visual.setModel(static_cast<QxModel*>(model.get()));
    visual.setLocalBoundDirty(true, true);
    visual.setWorldBoundDirty(true, true);
    visual.setWorldTransformDirty(true, true);
    return true;
}

void writeVisualV1(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    QxSceneSerializers::mscSpatialV1.mWrite(object, node, context);
    node.addObject("model", static_cast<QxVisual&>(object).getModel(), context);
}

bool readVisualV1(QxObject& object, QxArchiveReadContext& context)
{
    // The model is read only after the spatial part has succeeded, in the order writeVisualV1
    // stores them.
    return QxSceneSerializers::mscSpatialV1.mRead(object, context) &&
           readModel(static_cast<QxVisual&>(object), context);
}

void writeVisualV2(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    // readVisualV2 takes this nested object back under the name "super".
    node.addSuper("QxSpatial", object, context);
    node.addObject("model", static_cast<QxVisual&>(object).getModel(), context);
}

// Blending on the first pass of any batch, own or inherited from the technique.
bool isTransparent(const QxModel& model)
{
    for (const auto& batch : model.getRenderBatches()) {
        const QxRenderingTechniqueInstance* instance = batch ? batch->getTechnique() : nullptr;
        const QxStateSet* pass = instance ? instance->getPassStateSet(0) : nullptr;
        const QxBlendState* blend = pass ? pass->getBlendState() : nullptr;
        // One blended batch decides for the whole visual, because the bin is set per visual and
        // not per batch.
        if (blend && blend->isEnabled())
            return true;
    }
    return false;
}

bool readVisualV2(QxObject& object, QxArchiveReadContext& context)
{
    QxVisual& visual = static_cast<QxVisual&>(object);
    if (!context.readInto("super", &object) || !readModel(visual, context))
        return false;
    // Without a host there are no bins: the visual stays where its render context puts it.
    QxArchiveManagerHost* host = context.getHost();
    QxRenderBinRegistry* bins = host ? host->getRenderBinRegistry() : nullptr;
    QxRenderBin* transparent = bins ? bins->getBin("transparent") : nullptr;
    // The model can be dereferenced because readModel has succeeded by now. A registry without
    // this bin also leaves the visual as it was.
    if (transparent && isTransparent(*visual.getModel()))
        visual.editRenderContext()->setRenderBin(transparent);
    return true;
}

} // namespace

namespace QxObjectSerializers {
const QxPropertySerializer::Layout mscVisualV1{"QxVisual", 1, &writeVisualV1, &readVisualV1};
const QxPropertySerializer::Layout mscVisualV2{"QxVisual", 2, &writeVisualV2, &readVisualV2};
} // namespace QxObjectSerializers
