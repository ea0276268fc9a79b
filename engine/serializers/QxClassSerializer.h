#pragma once

#include "archive/QxArchiveObjectNode.h"

// Base of the class serializers: one subclass per archived class and layout version, registered in the
// class registry under the class name and version. It accepts objects of its class and of every class
// derived from it (by the type records' parent chain).
class QxClassSerializer : public QxArchiveObjectNode
{
public:
    using QxArchiveObjectNode::QxArchiveObjectNode;

    // writeProperties when the object is of the serializer's class; nothing otherwise.
    void serialize(QxObject* object, QxArchiveWriteContext& context) override;
    // readProperties when the object is of the serializer's class; false otherwise.
    bool deserialize(QxObject* object, QxArchiveReadContext& context) override;

    // Appends the object's property nodes in archive order.
    virtual void writeProperties(QxObject* object, QxArchiveWriteContext& context);
    // Reads the properties back positionally; false at the first missing or mistyped one.
    virtual bool readProperties(QxObject* object, QxArchiveReadContext& context);
};
