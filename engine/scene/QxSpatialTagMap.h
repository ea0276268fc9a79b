#pragma once

#include "scene/QxSpatialTag.h"

#include <cstdint>
#include <string>
#include <unordered_map>

// Hands out tag numbers by name, 0, 1, 2, ... in the order names are first requested. Names are never
// removed and numbers never reused. One per viewer; main thread only.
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
    std::unordered_map<std::string, QxSpatialTag> mTagsByName;
    std::uint32_t mNextValue = 0;
};
