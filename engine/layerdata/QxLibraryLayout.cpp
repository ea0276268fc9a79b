/*
 * Downcasts that test the object's class type by name before the static_cast, so a mismatch gives
 * null.
 */
#include "layerdata/QxLibraryLayout.h"

QxLibraryLayout* QxLibraryLayout::cast(QxObject* object)
{
    return isKindOf(object, "QxLibraryLayout") ? static_cast<QxLibraryLayout*>(object) : nullptr;
}

const QxLibraryLayout* QxLibraryLayout::cast(const QxObject* object)
{
    return isKindOf(object, "QxLibraryLayout") ? static_cast<const QxLibraryLayout*>(object) : nullptr;
}
