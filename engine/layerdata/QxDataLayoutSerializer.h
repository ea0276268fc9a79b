#pragma once

#include "serializers/QxClassSerializer.h"

// "QxDataLayout" version 1: "productID" (String), then "elementOffsets", an object holding a QxByteArray
// of 4-byte elements, one per offset. The array borrows the layout's table while the archive is written:
// the table must not change until the tree has been written out.
//
// The layouts derived from it put these two properties first in their own node ("parent" flattened, no
// nested node).
class QxDataLayoutSerializer : public QxClassSerializer
{
public:
    explicit QxDataLayoutSerializer(const std::string& name) : QxClassSerializer(name, "QxDataLayout", 1) {}
    static QxArchiveNode* create(const std::string& name) { return new QxDataLayoutSerializer(name); }

    void writeProperties(QxObject* object, QxArchiveWriteContext& context) override;
    // Fails on a product identifier that is not a String, a missing offsets object, or offsets that are
    // not 4 bytes wide; what was read before stays in the layout.
    bool readProperties(QxObject* object, QxArchiveReadContext& context) override;
};
