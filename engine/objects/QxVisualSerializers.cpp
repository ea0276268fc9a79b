#include "Renderer/QxModel.h"
#include "archive/QxArchiveReadContext.h"
#include "objects/QxObjectSerializers.h"
#include "objects/QxVisual.h"
#include "scene/QxSceneSerializers.h"

using QxPropertyReading::readObjectOf;

namespace {

// A visual without a model cannot be read back: readers fail on a missing model.
bool readModel(QxVisual& visual, QxArchiveReadContext& context)
{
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
    return QxSceneSerializers::mscSpatialV1.mRead(object, context) &&
           readModel(static_cast<QxVisual&>(object), context);
}

void writeVisualV2(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    node.addSuper("QxSpatial", object, context);
    node.addObject("model", static_cast<QxVisual&>(object).getModel(), context);
}

bool readVisualV2(QxObject& object, QxArchiveReadContext& context)
{
    return context.readInto("super", &object) && readModel(static_cast<QxVisual&>(object), context);
}

} // namespace

namespace QxObjectSerializers {
const QxPropertySerializer::Layout mscVisualV1{"QxVisual", 1, &writeVisualV1, &readVisualV1};
const QxPropertySerializer::Layout mscVisualV2{"QxVisual", 2, &writeVisualV2, &readVisualV2};
} // namespace QxObjectSerializers
