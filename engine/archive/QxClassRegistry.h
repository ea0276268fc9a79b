#pragma once

#include "foundation/QxRefPtr.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>

class QxArchiveNode;

// Makes a new node (count 0) with the given node name: a value node or a class serializer of one version.
using QxArchiveNodeCreator = std::function<QxArchiveNode*(const std::string& nodeName)>;

// The node creators of the archive by class (or value-type) name and version. Filled once at set-up and
// only read afterwards, from any thread, without locking.
class QxClassRegistry
{
public:
    // Replaces the creator of a (name, version) pair already present.
    void registerCreator(const std::string& className, uint32_t version, QxArchiveNodeCreator creator);
    // The creator of exactly `version` when registered, else the newest one (so version 0 gives the
    // newest); null when the class has no creator.
    QxRefPtr<QxArchiveNode> create(const std::string& className, const std::string& nodeName,
                                   uint32_t version) const;
    bool contains(const std::string& className) const { return mCreators.count(className) != 0; }

private:
    std::unordered_map<std::string, std::map<uint32_t, QxArchiveNodeCreator>> mCreators;
};
