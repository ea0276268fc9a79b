#pragma once

#include "camera/QxFunctorDescriptorMapEntry.h"

#include <list>

namespace QxEngine {

// The functor descriptors of an animation by (node name, target name), in the order the keys were first
// asked for: the animation's channels come in this order. Each key appears once. A copy shares the
// descriptors.
class QxFunctorDescriptorMap
{
public:
    using Entries = std::list<QxFunctorDescriptorMapEntry>;

    // The key's descriptor slot; a key not yet in the map is appended with an empty slot first.
    QxRefPtr<QxFunctorDescriptor>& operator[](const std::pair<std::string, std::string>& key) { return get(key); }
    QxRefPtr<QxFunctorDescriptor>& get(const std::pair<std::string, std::string>& key);
    // get(key) = descriptor.
    void set(const std::pair<std::string, std::string>& key, const QxRefPtr<QxFunctorDescriptor>& descriptor);

    const Entries& getEntries() const { return mEntries; }
    Entries::const_iterator begin() const { return mEntries.begin(); }
    Entries::const_iterator end() const { return mEntries.end(); }
    std::size_t size() const { return mEntries.size(); }
    bool empty() const { return mEntries.empty(); }
    void clear() { mEntries.clear(); }

private:
    Entries mEntries;
};

} // namespace QxEngine
