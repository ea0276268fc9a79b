#pragma once

#include "camera/QxFunctorDescriptor.h"

#include <string>
#include <utility>

namespace QxEngine {

// One (node name, target name) key of an animation descriptor's functor map with the descriptor of how
// that target's value changes (null until set).
class QxFunctorDescriptorMapEntry
{
public:
    explicit QxFunctorDescriptorMapEntry(const std::pair<std::string, std::string>& key)
        : mNodeName(key.first), mTargetName(key.second)
    {}

    std::string mNodeName;
    std::string mTargetName;
    QxRefPtr<QxFunctorDescriptor> mFunctorDescriptor;
};

} // namespace QxEngine
