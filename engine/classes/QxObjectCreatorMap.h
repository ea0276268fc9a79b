#pragma once

#include <string>
#include <unordered_map>

class QxObject;

// Makes a new, empty object of one class with its default constructor; the object is unreferenced (count 0).
using QxObjectCreator = QxObject* (*)();

// Class name to object creator: how the archive read context turns the class name of an object node into an
// object for the node's serializer to fill. Names match exactly (case and length). Filled while the archive
// manager is built and only read afterwards, from any thread, without a lock.
class QxObjectCreatorMap
{
public:
    // Replaces the creator of a name registered before.
    void registerCreator(const std::string& className, QxObjectCreator creator);
    // A new object of the class, or null for a name without a creator.
    QxObject* create(const std::string& className) const;
    bool contains(const std::string& className) const { return mCreators.count(className) != 0; }
    size_t size() const { return mCreators.size(); }

private:
    std::unordered_map<std::string, QxObjectCreator> mCreators;
};

template <class T> QxObject* qxCreateObject()
{
    return new T();
}

template <class T> void qxRegisterCreator(QxObjectCreatorMap& creators, const std::string& className)
{
    creators.registerCreator(className, &qxCreateObject<T>);
}
