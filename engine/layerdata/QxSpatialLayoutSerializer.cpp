/*
 * Saves and restores an object purely through the data layout's serializer, so reading and writing
 * must keep naming the same parent type.
 */
#include "layerdata/QxSpatialLayoutSerializer.h"

#include "layerdata/QxDataLayoutSerializer.h"
#include "serializers/QxParentProperties.h"

void QxSpatialLayoutSerializer::writeProperties(QxObject* object, QxArchiveWriteContext& context)
{
    qxWriteFlattenedParent<QxDataLayoutSerializer>(*this, object, context);
}

bool QxSpatialLayoutSerializer::readProperties(QxObject* object, QxArchiveReadContext& context)
{
    return qxReadFlattenedParent<QxDataLayoutSerializer>(object, context);
}
