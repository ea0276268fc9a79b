#pragma once

#include "serializers/QxClassSerializer.h"

// "QxQuadtreeLayout" version 1: the spatial layout's properties flattened (which are the data layout's
// "productID" and "elementOffsets"), then "startDepth" (Int), "endDepth" (Int), "rootSize" (Float),
// "distanceCoeff" (Float), "centeredTiles" (Bool), "cumulativeLods" (Bool), "projectionDescriptor"
// (String).
//
// Reading fails on a negative start depth, an end depth outside 0 to 14 (deeper trees do not fit the
// 32-bit tile numbering) and a root size that is not a positive finite number.
class QxQuadtreeLayoutSerializer : public QxClassSerializer
{
public:
    explicit QxQuadtreeLayoutSerializer(const std::string& name) : QxClassSerializer(name, "QxQuadtreeLayout", 1)
    {}
    static QxArchiveNode* create(const std::string& name) { return new QxQuadtreeLayoutSerializer(name); }

    void writeProperties(QxObject* object, QxArchiveWriteContext& context) override;
    bool readProperties(QxObject* object, QxArchiveReadContext& context) override;
};
