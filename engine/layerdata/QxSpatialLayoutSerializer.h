#pragma once

#include "serializers/QxClassSerializer.h"

// "QxSpatialLayout" version 1: the data layout's properties, nothing of its own (the level-of-detail and
// load factors belong to the owning layer).
class QxSpatialLayoutSerializer : public QxClassSerializer
{
public:
    explicit QxSpatialLayoutSerializer(const std::string& name) : QxClassSerializer(name, "QxSpatialLayout", 1) {}
    static QxArchiveNode* create(const std::string& name) { return new QxSpatialLayoutSerializer(name); }

    void writeProperties(QxObject* object, QxArchiveWriteContext& context) override;
    bool readProperties(QxObject* object, QxArchiveReadContext& context) override;
};
