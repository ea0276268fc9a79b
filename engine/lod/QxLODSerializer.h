#pragma once

#include "serializers/QxClassSerializer.h"

// "QxLOD", the group layout of "QxNode" with each child followed by its range:
//   version 1:    the "QxSpatial" version-1 properties, flattened into the node
//   version 2:    "super", an object node of class "QxSpatial" (newest version, object id 0)
//   then          "nbChildren", Int, the number of (child, range) pairs that follow
//   per child:    "child" (object, a QxSpatial), "range" (object of class "QxRange": "minRange",
//                 "maxRange", both Float)
// Archives are written with version 2, which keeps the node's name. Empty child slots and children whose
// class has no serializer are left out with their ranges. The distance mode, tag and factor are not
// archived: they come from the layer that owns the node.
//
// Reading adds each child that is a spatial with its range; a child that is missing or is not a spatial is
// passed over together with its range, so later ranges stay with their children. A missing range, or a
// count that is not an Int, fails the read.
class QxLODSerializer : public QxClassSerializer
{
public:
    QxLODSerializer(const std::string& name, uint32_t version) : QxClassSerializer(name, "QxLOD", version) {}
    static QxArchiveNode* createV1(const std::string& name) { return new QxLODSerializer(name, 1); }
    static QxArchiveNode* createV2(const std::string& name) { return new QxLODSerializer(name, 2); }

    void writeProperties(QxObject* object, QxArchiveWriteContext& context) override;
    bool readProperties(QxObject* object, QxArchiveReadContext& context) override;
};
