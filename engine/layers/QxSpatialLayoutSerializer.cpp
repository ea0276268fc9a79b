/*
 * Reads and writes a spatial layout through the data layout serializer's flattened properties,
 * adding none, and returns the read result unchanged.
 */
#include "layers/QxSpatialLayoutSerializer.h"

#include "archive/QxParentProperties.h"
#include "layers/QxDataLayoutSerializer.h"

void QxSpatialLayoutSerializer::writeProperties(QxObject* object, QxArchiveWriteContext& context)
{
    qxWriteFlattenedParent<QxDataLayoutSerializer>(*this, object, context);
}

bool QxSpatialLayoutSerializer::readProperties(QxObject* object, QxArchiveReadContext& context)
{
    return qxReadFlattenedParent<QxDataLayoutSerializer>(object, context);
}
