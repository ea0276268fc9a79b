/*
 * Both directions go through the data layout's serializer, which puts the inherited properties
 * straight into this node without a nested parent.
 */
#include "layerdata/QxLibraryLayoutSerializer.h"

#include "layerdata/QxDataLayoutSerializer.h"
#include "serializers/QxParentProperties.h"

void QxLibraryLayoutSerializer::writeProperties(QxObject* object, QxArchiveWriteContext& context)
{
    qxWriteFlattenedParent<QxDataLayoutSerializer>(*this, object, context);
}

bool QxLibraryLayoutSerializer::readProperties(QxObject* object, QxArchiveReadContext& context)
{
    return qxReadFlattenedParent<QxDataLayoutSerializer>(object, context);
}
