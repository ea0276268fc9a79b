#include "layerdata/QxLibraryLayoutSerializer.h"

#include "archive/QxParentProperties.h"
#include "layerdata/QxDataLayoutSerializer.h"

void QxLibraryLayoutSerializer::writeProperties(QxObject* object, QxArchiveWriteContext& context)
{
    qxWriteFlattenedParent<QxDataLayoutSerializer>(*this, object, context);
}

bool QxLibraryLayoutSerializer::readProperties(QxObject* object, QxArchiveReadContext& context)
{
    return qxReadFlattenedParent<QxDataLayoutSerializer>(object, context);
}
