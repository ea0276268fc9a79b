#pragma once

#include "serializers/QxClassSerializer.h"

// "QxSwitch" version 1, the group layout of "QxNode" version 2 with each child followed by its value:
//   "super"          object node of class "QxSpatial" (newest version, object id 0): the node's properties
//   "newChildValue"  Bool, the value given to children added later without one
//   "nbChildren"     Int, the number of (child, value) pairs that follow
//   per child:       "child" (object, a QxSpatial), "value" (Bool, on or off)
// Empty child slots and children whose class has no serializer are left out with their values.
//
// Reading adds each child that is a spatial with its value; a child that is missing or is not a spatial
// is passed over together with its value. A value that is not a Bool fails the read.
class QxSwitchSerializer : public QxClassSerializer
{
public:
    explicit QxSwitchSerializer(const std::string& name) : QxClassSerializer(name, "QxSwitch", 1) {}
    static QxArchiveNode* create(const std::string& name) { return new QxSwitchSerializer(name); }

    void writeProperties(QxObject* object, QxArchiveWriteContext& context) override;
    bool readProperties(QxObject* object, QxArchiveReadContext& context) override;
};
