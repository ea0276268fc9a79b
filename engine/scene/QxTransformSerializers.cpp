#include "scene/QxSceneSerializers.h"
#include "serializers/QxArchiveReadContext.h"
#include "transforms/QxTransform.h"

// "matrix" is the rotation part, not the composed matrix: the composed one is rebuilt from the parts.

namespace {

template <bool ScaleOnlyForRS>
void writeTransform(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext&)
{
    auto& transform = static_cast<QxTransform&>(object);
    node.addValue("isIdentity", transform.isIdentity());
    node.addValue("isRSMatrix", transform.isRSMatrix());
    node.addValue("isUniformScale", transform.isUniformScale());
    node.addValue("matrix", transform.getRotation());
    node.addValue("translate", transform.getTranslation());
    if (!ScaleOnlyForRS || transform.isRSMatrix())
        node.addValue("scale", transform.getScale());
}

// A failed read leaves the transform as it was; version 2 without "scale" keeps the previous scale.
template <bool ScaleOnlyForRS> bool readTransform(QxObject& object, QxArchiveReadContext& context)
{
    auto& transform = static_cast<QxTransform&>(object);
    bool isIdentity = false;
    bool isRSMatrix = false;
    bool isUniformScale = false;
    QxMatrix4f rotation;
    QxVec3f translation;
    QxVec3f scale = transform.getScale();
    if (!context.readValue(isIdentity) || !context.readValue(isRSMatrix) || !context.readValue(isUniformScale) ||
        !context.readValue(rotation) || !context.readValue(translation))
        return false;
    if ((!ScaleOnlyForRS || isRSMatrix) && !context.readValue(scale))
        return false;
    transform.setStoredParts(isIdentity, isRSMatrix, isUniformScale, rotation, translation, scale);
    return true;
}

} // namespace

namespace QxSceneSerializers {
const QxPropertySerializer::Layout mscTransformV1{"QxTransform", 1, &writeTransform<false>, &readTransform<false>};
const QxPropertySerializer::Layout mscTransformV2{"QxTransform", 2, &writeTransform<true>, &readTransform<true>};
} // namespace QxSceneSerializers
