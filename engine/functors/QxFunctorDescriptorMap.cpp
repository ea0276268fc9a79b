/*
 * Keeps functor descriptors by node name and target name, searched linearly. Looking up an absent
 * key adds an entry for it, which lets set() replace or insert with one assignment.
 */
#include "camera/QxFunctorDescriptorMap.h"

namespace QxEngine {

QxRefPtr<QxFunctorDescriptor>& QxFunctorDescriptorMap::get(const std::pair<std::string, std::string>& key)
{
    for (QxFunctorDescriptorMapEntry& entry : mEntries)
        if (entry.mNodeName == key.first && entry.mTargetName == key.second)
            return entry.mFunctorDescriptor;
    mEntries.emplace_back(key);
    return mEntries.back().mFunctorDescriptor;
}

void QxFunctorDescriptorMap::set(const std::pair<std::string, std::string>& key,
                                 const QxRefPtr<QxFunctorDescriptor>& descriptor)
{
    get(key) = descriptor;
}

} // namespace QxEngine
