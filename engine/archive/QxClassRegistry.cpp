/*
 * Keeps the creators of a class in a map ordered by version, so a lookup without an exact match
 * can fall back to the highest one.
 */
#include "archive/QxClassRegistry.h"

#include "archive/QxArchiveNode.h"

void QxClassRegistry::registerCreator(const std::string& className, uint32_t version, QxArchiveNodeCreator creator)
{
    mCreators[className][version] = std::move(creator);
}

QxRefPtr<QxArchiveNode> QxClassRegistry::create(const std::string& className, const std::string& nodeName,
                                                uint32_t version) const
{
    auto found = mCreators.find(className);
    if (found == mCreators.end() || found->second.empty())
        return nullptr;
    const auto& versions = found->second;
    auto exact = versions.find(version);
    // With versions 1 and 3 registered, asking for 2 or 0 gives 3. The empty check above keeps
    // rbegin valid.
    const QxArchiveNodeCreator& creator = exact != versions.end() ? exact->second : versions.rbegin()->second;
    return creator ? QxRefPtr<QxArchiveNode>(creator(nodeName)) : nullptr;
}
