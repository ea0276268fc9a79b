/*
 * Known names are resolved under the shared lock alone; a name not found drops that lock and takes
 * the exclusive one to be added. Failed lookups return references to the two constants below
 * instead of temporaries, so the reference does not dangle.
 */
#include "scene/QxSpatialTagMap.h"

#include <mutex>

namespace {
const QxSpatialTag kInvalidTag;
const std::string kEmptyName;
} // namespace

QxSpatialTagMap::QxSpatialTagMap()
{
    mTagsByName.max_load_factor(1.0f);
}

QxSpatialTagMap::~QxSpatialTagMap() = default;

const QxSpatialTag& QxSpatialTagMap::getOrCreateTag(const std::string& name)
{
    {
        std::shared_lock<std::shared_mutex> lookup(mMutex);
        auto found = mTagsByName.find(name);
        if (found != mTagsByName.end())
            return found->second;
    }
    // Another thread may have added the name between the two locks: look again before adding.
    std::unique_lock<std::shared_mutex> insert(mMutex);
    auto found = mTagsByName.find(name);
    if (found != mTagsByName.end())
        return found->second;
    // The last number handed out is 0xFFFFFFFE; without this test the next name would be stored as
    // invalid and the one after would wrap to 0.
    if (mNextValue == QxSpatialTag::mscInvalid)
        return kInvalidTag;
    return mTagsByName.emplace(name, QxSpatialTag(mNextValue++)).first->second;
}

const QxSpatialTag& QxSpatialTagMap::findTag(const std::string& name) const
{
    std::shared_lock<std::shared_mutex> lookup(mMutex);
    auto found = mTagsByName.find(name);
    return found != mTagsByName.end() ? found->second : kInvalidTag;
}

const std::string& QxSpatialTagMap::getTagName(const QxSpatialTag& tag) const
{
    std::shared_lock<std::shared_mutex> lookup(mMutex);
    // The invalid tag is never stored, so it ends in the empty name.
    for (const auto& [name, stored] : mTagsByName)
        if (stored == tag)
            return name;
    return kEmptyName;
}
