/*
 * Stores a distance range as two floats, minimum first, and reads them back in the same order.
 */
#include "lod/QxRangeSerializer.h"

#include "lod/QxRange.h"
#include "serializers/QxArchiveReadContext.h"

void QxRangeSerializer::writeProperties(QxObject* object, QxArchiveWriteContext&)
{
    auto* range = static_cast<QxRange*>(object);
    addValue("minRange", range->getMinRange());
    addValue("maxRange", range->getMaxRange());
}

bool QxRangeSerializer::readProperties(QxObject* object, QxArchiveReadContext& context)
{
    float minRange = 0.0f;
    float maxRange = 0.0f;
    // Both values go into locals first, so a failed read leaves the range as it was.
    if (!context.readValue(minRange) || !context.readValue(maxRange))
        return false;
    static_cast<QxRange*>(object)->set(minRange, maxRange);
    return true;
}
