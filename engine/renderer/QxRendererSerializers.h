#pragma once

#include "serializers/QxPropertySerializer.h"

class QxByteArray;
class QxDataBuffer;

// Archive layouts of the renderer classes; qxRegisterRendererArchiveClasses registers them.
namespace QxRendererSerializers {

// "format" (String), "usage" (Int), "data" (a QxFormatedArray over the vertices, element size = stride).
extern const QxPropertySerializer::Layout mscVertexBuffer;
// "usage" (Int), "data" (a QxByteArray over the indices, 1, 2 or 4 bytes each).
extern const QxPropertySerializer::Layout mscIndexBuffer;
// Save mode, file name, library index, wraps and filter, then the texture as the save mode says.
extern const QxPropertySerializer::Layout mscTextureDescriptor;
// "renderBatchCount" (Int), "renderBatch" (object) x n.
extern const QxPropertySerializer::Layout mscModel;
// Geometry and texture descriptors; version 2 adds the technique's name and its first pass's state set.
extern const QxPropertySerializer::Layout mscRenderBatchV1;
extern const QxPropertySerializer::Layout mscRenderBatchV2;
// The atlas image (file or texture), 1024 coordinate pairs and 256 widths.
extern const QxPropertySerializer::Layout mscOverlayFont;
// The effective material (v1), blend (v2) and alpha (v3) states, each behind a "has..." Bool.
extern const QxPropertySerializer::Layout mscStateSetV1;
extern const QxPropertySerializer::Layout mscStateSetV2;
extern const QxPropertySerializer::Layout mscStateSetV3;
extern const QxPropertySerializer::Layout mscMaterialStateV1;
extern const QxPropertySerializer::Layout mscMaterialStateV2;
extern const QxPropertySerializer::Layout mscLightingState;
extern const QxPropertySerializer::Layout mscLightState;
extern const QxPropertySerializer::Layout mscBlendState;
extern const QxPropertySerializer::Layout mscAlphaState;

// Moves the bytes of an array read from an archive into a new data buffer of `size` bytes (size at most
// the array's): the buffer owns them when the array did, and the array is left without data, so an array
// shared by several readers never gives its bytes to two owners. Null when the array has fewer bytes.
QxRefPtr<QxDataBuffer> takeArrayData(QxByteArray& array, int64_t size);

} // namespace QxRendererSerializers
