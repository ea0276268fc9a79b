/*
 * Answers class questions by comparing names: one function climbs the parent records, another
 * scans the table and returns the first match.
 */
#include "classes/QxClassType.h"

#include "classes/QxClassTree.h"
#include "classes/QxObject.h"

bool QxClassType::isKindOf(const std::string& name) const
{
    // Starts at this record itself, so a class counts as its own kind.
    for (const QxClassType* type = this; type; type = type->mParent)
        if (type->mName == name)
            return true;
    return false;
}

const QxClassType* QxClassType::find(const std::string& name)
{
    for (int i = 0; i < QxTypes::mscCount; ++i)
        if (QxTypes::msAll[i]->mName == name)
            return QxTypes::msAll[i];
    return nullptr;
}

bool isKindOf(const QxObject* object, const std::string& name)
{
    return object && object->getType()->isKindOf(name);
}
