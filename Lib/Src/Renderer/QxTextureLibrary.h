#pragma once

#include "foundation/QxMutex.h"
#include "foundation/QxRefPtr.h"

#include <string>
#include <unordered_map>

class QxGraphicsTexture;

// The engine's shared textures by id, each in a group ("config" for the configuration's textures) so that
// the textures of one origin can be dropped together. One per viewer.
//
// Threads: every operation holds the library's mutex (load threads look textures up while the main thread
// draws). Returned pointers stay valid while the entry stays: the library keeps its reference.
class QxTextureLibrary
{
public:
    QxTextureLibrary();
    virtual ~QxTextureLibrary();
    QxTextureLibrary(const QxTextureLibrary&) = delete;
    QxTextureLibrary& operator=(const QxTextureLibrary&) = delete;

    // The first texture registered under an id wins: a later one is not stored. False then, or for a null
    // texture.
    bool addTexture(const std::string& id, QxGraphicsTexture* texture, const std::string& group);
    // The texture of the id, or null; no reference is taken for the caller.
    QxGraphicsTexture* getTexture(const std::string& id) const;
    // "*" removes every entry, any other text the entries of that group. Textures still referenced
    // elsewhere live on.
    void removeTextures(const std::string& group);

private:
    struct Entry
    {
        QxRefPtr<QxGraphicsTexture> mTexture;
        std::string mGroup;
    };

    std::unordered_map<std::string, Entry> mEntries;
    mutable QxMutex mMutex;
};
