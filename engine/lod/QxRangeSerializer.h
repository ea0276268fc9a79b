#pragma once

#include "serializers/QxClassSerializer.h"

// "QxRange" version 1: "minRange" (Float), "maxRange" (Float). Ranges are written from the level of
// detail's own table, so the serializer keeps no reference to them.
class QxRangeSerializer : public QxClassSerializer
{
public:
    explicit QxRangeSerializer(const std::string& name) : QxClassSerializer(name, "QxRange", 1) {}
    static QxArchiveNode* create(const std::string& name) { return new QxRangeSerializer(name); }

    void writeProperties(QxObject* object, QxArchiveWriteContext& context) override;
    bool readProperties(QxObject* object, QxArchiveReadContext& context) override;
};
