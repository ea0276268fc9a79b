#pragma once

#include "classes/QxClassTree.h"
#include "foundation/QxRefPtr.h"

// Declares the type queries of a registered class; the record of that name must exist in QxClassTree.
#define QX_DECLARE_CLASS_TYPE(Name)                                                                               \
public:                                                                                                           \
    const QxClassType* getType() const override                                                                   \
    {                                                                                                             \
        return &QxTypes::Name;                                                                                    \
    }                                                                                                             \
    static const QxClassType* classType()                                                                         \
    {                                                                                                             \
        return &QxTypes::Name;                                                                                    \
    }

// Root of the registered engine classes. The engine identifies classes by their type records, never by
// compiler type information.
class QxObject : public QxRefCounted
{
public:
    QxObject() = default;
    explicit QxObject(bool threadSafe) : QxRefCounted(threadSafe) {}

    virtual const QxClassType* getType() const { return &QxTypes::QxObject; }
    static const QxClassType* classType() { return &QxTypes::QxObject; }
    // The address that identifies the object, used as the key of the archive writer's object ids.
    virtual QxObject* asObject() { return this; }
};
