#pragma once

#include "archive/QxClassSerializer.h"

// "QxLOD" version 2, the group layout of "QxNode" version 2 with each child followed by its range:
//   "super"       object node of class "QxSpatial" (newest version, object id 0): the node's properties
//   "nbChildren"  Int, the number of (child, range) pairs that follow
//   per child:    "child" (object, a QxSpatial), "range" (object of class "QxRange": "minRange",
//                 "maxRange", both Float)
// Empty child slots and children whose class has no serializer are left out with their ranges. The
// distance mode, tag and factor are not archived: they come from the layer that owns the node. Version 1
// (the spatial properties flattened into the node) is not read.
//
// Reading adds each child that is a spatial with its range; a child that is missing or is not a spatial is
// passed over together with its range, so later ranges stay with their children. A missing range, or a
// count that is not an Int, fails the read.
class QxLODSerializer : public QxClassSerializer
{
public:
    explicit QxLODSerializer(const std::string& name) : QxClassSerializer(name, "QxLOD", 2) {}
    static QxArchiveNode* create(const std::string& name) { return new QxLODSerializer(name); }

    void writeProperties(QxObject* object, QxArchiveWriteContext& context) override;
    bool readProperties(QxObject* object, QxArchiveReadContext& context) override;
};
