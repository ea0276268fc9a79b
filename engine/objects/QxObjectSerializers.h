#pragma once

#include "serializers/QxPropertySerializer.h"

// Archive layouts of the map-object classes; qxRegisterObjectArchiveClasses registers them.
namespace QxObjectSerializers {

// The spatial part (version 1 flattened, version 2 as a nested "super"), then "model" (object).
extern const QxPropertySerializer::Layout mscVisualV1;
extern const QxPropertySerializer::Layout mscVisualV2;
// "primitiveType" (Int), "hasCTMBuffer" (Bool), then either the compressed mesh or the optional vertex and
// index buffers.
extern const QxPropertySerializer::Layout mscGeometry;
// "usage" (Int), "data" (object, the stream as a QxByteArray of 1-byte elements).
extern const QxPropertySerializer::Layout mscCTMBuffer;

} // namespace QxObjectSerializers
