#pragma once

#include "scene/QxSpatialTag.h"

#include <cstdint>
#include <shared_mutex>
#include <string>
#include <unordered_map>

// Hands out tag numbers by name, 0, 1, 2, ... in the order names are first requested. Names are never
// removed and numbers never reused. One per viewer.
//
// Threads: any. Load threads resolve the tags of the subtrees they read through the viewer's map while the
// main thread resolves names of its own (layers of places being coloured, visitors' tags), so lookups share
// a lock and new names take it alone. A returned reference stays valid and unchanged: entries are never
// moved or rewritten.
class QxSpatialTagMap
{
public:
    QxSpatialTagMap();
    virtual ~QxSpatialTagMap();

    // The tag of the name, created when new. The reference stays valid while the map lives. Once every
    // valid number has been handed out, new names get the invalid tag and are not stored.
    const QxSpatialTag& getOrCreateTag(const std::string& name);
    // The stored tag, or the invalid tag for a name never requested (which is not created).
    const QxSpatialTag& findTag(const std::string& name) const;
    // The name of the tag, or an empty string. A linear walk: meant for writing archives.
    const std::string& getTagName(const QxSpatialTag& tag) const;

private:
    mutable std::shared_mutex mMutex;
    std::unordered_map<std::string, QxSpatialTag> mTagsByName;
    std::uint32_t mNextValue = 0;
};
