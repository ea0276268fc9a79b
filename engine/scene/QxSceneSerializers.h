#pragma once

#include "serializers/QxPropertySerializer.h"

// Archive layouts of the scene classes; qxRegisterSceneArchiveClasses registers them.
namespace QxSceneSerializers {

// "center" (Vector3), "radius" (Float).
extern const QxPropertySerializer::Layout mscBoundingSphere;
// "center" (Vector3), "extent" (Vector3).
extern const QxPropertySerializer::Layout mscBoundingBox;
// "isIdentity", "isRSMatrix", "isUniformScale" (Bool), "matrix" (Matrix4: the rotation part), "translate",
// "scale" (Vector3); version 2 writes "scale" only for a rotation-and-scale transform.
extern const QxPropertySerializer::Layout mscTransformV1;
extern const QxPropertySerializer::Layout mscTransformV2;
// Dirty flags, local, world and update bounds, the local transform when there is one, and the tags by
// name with their contexts; version 2 puts the node's "name" first.
extern const QxPropertySerializer::Layout mscSpatialV1;
extern const QxPropertySerializer::Layout mscSpatialV2;
// The spatial part (version 1 flattened into the node, version 2 as a nested "super"), then the children.
extern const QxPropertySerializer::Layout mscNodeV1;
extern const QxPropertySerializer::Layout mscNodeV2;
// "super" (the element's name), then the current value.
extern const QxPropertySerializer::Layout mscStackedTranslate;
extern const QxPropertySerializer::Layout mscStackedScale;

} // namespace QxSceneSerializers
