/*
 * Gives library layouts their own archive class name and version while borrowing the data layout's
 * format, so changing that serializer's properties changes what is stored here too.
 */
#pragma once

#include "serializers/QxClassSerializer.h"

// "QxLibraryLayout" version 1: the data layout's properties, nothing of its own.
class QxLibraryLayoutSerializer : public QxClassSerializer
{
public:
    explicit QxLibraryLayoutSerializer(const std::string& name) : QxClassSerializer(name, "QxLibraryLayout", 1) {}
    static QxArchiveNode* create(const std::string& name) { return new QxLibraryLayoutSerializer(name); }

    void writeProperties(QxObject* object, QxArchiveWriteContext& context) override;
    bool readProperties(QxObject* object, QxArchiveReadContext& context) override;
};
