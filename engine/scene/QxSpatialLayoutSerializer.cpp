/*
 * Stores and loads a layout wholly as its QxDataLayoutSerializer part, with no property of its
 * own; reading hands back that part's result.
 */
#include "scene/QxSpatialLayoutSerializer.h"

#include "archive/QxParentProperties.h"
#include "scene/QxDataLayoutSerializer.h"

void QxSpatialLayoutSerializer::writeProperties(QxObject* object, QxArchiveWriteContext& context)
{
    qxWriteFlattenedParent<QxDataLayoutSerializer>(*this, object, context);
}

bool QxSpatialLayoutSerializer::readProperties(QxObject* object, QxArchiveReadContext& context)
{
    return qxReadFlattenedParent<QxDataLayoutSerializer>(object, context);
}
