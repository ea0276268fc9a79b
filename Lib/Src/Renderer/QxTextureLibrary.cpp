/*
 * Maps ids to textures under one mutex, which each lookup, insertion and removal takes for its
 * whole duration.
 */
#include "Renderer/QxTextureLibrary.h"

#include "Renderer/QxGraphicsTexture.h"
#include "foundation/QxScopedLock.h"

QxTextureLibrary::QxTextureLibrary()
{
    mEntries.max_load_factor(1.0f);
}

QxTextureLibrary::~QxTextureLibrary() = default;

bool QxTextureLibrary::addTexture(const std::string& id, QxGraphicsTexture* texture, const std::string& group)
{
    if (!texture)
        return false;
    QxScopedLock lock(&mMutex);
    // emplace leaves an existing entry untouched, its group included, and reports false.
    return mEntries.emplace(id, Entry{texture, group}).second;
}

QxGraphicsTexture* QxTextureLibrary::getTexture(const std::string& id) const
{
    QxScopedLock lock(&mMutex);
    auto found = mEntries.find(id);
    return found != mEntries.end() ? found->second.mTexture.get() : nullptr;
}

void QxTextureLibrary::removeTextures(const std::string& group)
{
    QxScopedLock lock(&mMutex);
    // The star is tested first, so a group really named "*" cannot be removed on its own.
    if (group == "*") {
        mEntries.clear();
        return;
    }
    std::erase_if(mEntries, [&](const auto& entry) { return entry.second.mGroup == group; });
}
