#pragma once

#include <string>

class QxObject;

// Static type record of a registered engine class: its registered name and its parent's record (null only
// for "QxObject"). Immutable after static initialisation, shared by all threads without locking.
class QxClassType
{
public:
    const QxClassType* mParent;
    std::string mName;

    // Walks the parent chain comparing names, so the test does not depend on record addresses.
    bool isKindOf(const std::string& name) const;

    // The record registered under `name`, or null.
    static const QxClassType* find(const std::string& name);
};

// Whether `object` is of the class named `name` or of a class derived from it. False for a null object.
bool isKindOf(const QxObject* object, const std::string& name);
