#pragma once

#include "serializers/QxClassSerializer.h"

#include <cstdint>
#include <string>

class QxClassRegistry;

// A class serializer whose property code is a pair of plain functions, so that each archived class keeps
// its layouts next to the class (one Layout per class and version) without a serializer class per layout.
// The read function reads positionally through the context; the write function appends to the node.
class QxPropertySerializer : public QxClassSerializer
{
public:
    using WriteFunction = void (*)(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context);
    using ReadFunction = bool (*)(QxObject& object, QxArchiveReadContext& context);

    struct Layout
    {
        const char* mClassName;
        uint32_t mVersion;
        WriteFunction mWrite;
        ReadFunction mRead;
        // The keyframe family accepts objects of exactly its class; every other serializer also accepts
        // derived classes.
        bool mExactClass = false;
    };

    // `layout` must outlive the node (layouts are static).
    QxPropertySerializer(const std::string& name, const Layout& layout);
    // Registers a creator of nodes of this layout under its class name and version.
    static void registerLayout(QxClassRegistry& registry, const Layout& layout);

    void serialize(QxObject* object, QxArchiveWriteContext& context) override;
    bool deserialize(QxObject* object, QxArchiveReadContext& context) override;
    void writeProperties(QxObject* object, QxArchiveWriteContext& context) override;
    bool readProperties(QxObject* object, QxArchiveReadContext& context) override;

    // The object's node under `name`; false (nothing appended) for a null object or a class without a
    // serializer.
    bool addObject(const std::string& name, QxObject* object, QxArchiveWriteContext& context);
    // The Bool `flagName`, then the object's node when there is one. The flag says whether a node follows
    // (not merely whether the object exists), so a reader never takes a later property for the object.
    void addOptionalObject(const std::string& flagName, const std::string& name, QxObject* object,
                           QxArchiveWriteContext& context);
    // The nested "super" part: the newest serializer of `parentClass`, given the same object, with id 0.
    void addSuper(const char* parentClass, QxObject& object, QxArchiveWriteContext& context);

private:
    const Layout* mLayout;
};

// Property reading helpers for the layouts.
namespace QxPropertyReading {

// Reads the next child as an object of class `className` (or derived): null when it is missing, not an
// object or of another class.
QxRefPtr<QxObject> readObjectOf(QxArchiveReadContext& context, const char* name, const char* className);

// The count announced by a property, capped by the children the current node has: every element takes at
// least one child, so a larger count can only walk past the end (and must not drive an allocation).
int32_t boundedCount(QxArchiveReadContext& context, int32_t count);

} // namespace QxPropertyReading
