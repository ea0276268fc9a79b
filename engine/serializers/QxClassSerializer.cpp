/*
 * Puts a class check before the virtual property functions, which therefore may assume an object
 * of the serializer's class.
 */
#include "serializers/QxClassSerializer.h"

#include "classes/QxObject.h"

void QxClassSerializer::serialize(QxObject* object, QxArchiveWriteContext& context)
{
    if (isKindOf(object, mTypeName))
        writeProperties(object, context);
}

bool QxClassSerializer::deserialize(QxObject* object, QxArchiveReadContext& context)
{
    return isKindOf(object, mTypeName) && readProperties(object, context);
}

void QxClassSerializer::writeProperties(QxObject*, QxArchiveWriteContext&) {}

// A class without properties reads successfully and consumes no child.
bool QxClassSerializer::readProperties(QxObject*, QxArchiveReadContext&)
{
    return true;
}
