#pragma once

#include "foundation/QxRefPtr.h"

#include <functional>
#include <string>
#include <unordered_map>

class QxObject;

// Makes a new, empty object of one registered class (count 0), for its serializer to fill.
using QxObjectCreator = std::function<QxObject*()>;

// The object creators by registered class name, matched exactly. Filled once when the archive manager is
// built and only read afterwards, from any thread, without locking.
class QxCreatorRegistry
{
public:
    // Replaces the creator of a name already present.
    void registerCreator(const std::string& className, QxObjectCreator creator);
    // A new object of the class, or null for a name without a creator.
    QxRefPtr<QxObject> create(const std::string& className) const;
    bool contains(const std::string& className) const { return mCreators.count(className) != 0; }

private:
    std::unordered_map<std::string, QxObjectCreator> mCreators;
};

// Registers the default constructor of T under `className`.
template <class T> void qxRegisterCreator(QxCreatorRegistry& registry, const std::string& className)
{
    registry.registerCreator(className, []() -> QxObject* { return new T(); });
}
