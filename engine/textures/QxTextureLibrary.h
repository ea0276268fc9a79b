#pragma once

#include "foundation/QxRefPtr.h"
#include "threads/QxMutex.h"

#include <string>
#include <unordered_map>

class QxConfig;
class QxGraphicsTexture;
class QxXmlNode;

// The engine's shared textures by id or path, each in a group ("config" for the configuration's textures,
// "dataset" for the map images of the loaded dataset, "" for textures named by scene archives) so that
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

    // Registers the file textures listed by the "texture" children of a configuration's textures element
    // ("@id", "@resource", "@type" "eTextureCube" for a cube, "@class" "eEnhancedShaders" or
    // "eSimpleShaders" to load only with or without shader support). Relative resources lie under the
    // configuration's images folder. A resource that would leave the bundle (see resolveBundlePath) is
    // skipped. Nothing is read from the files yet.
    void loadFromXml(const QxXmlNode& textures, const std::string& group, const QxConfig& config,
                     bool enhancedShaders);
    // The first texture registered under an id wins: a later one is not stored. False then, or for a null
    // texture.
    bool addTexture(const std::string& id, QxGraphicsTexture* texture, const std::string& group);
    // The texture of the id, or null; no reference is taken for the caller.
    QxGraphicsTexture* getTexture(const std::string& id) const;
    // The texture registered under the key, or else a new 2D file texture of the path registered under the
    // key with the group; two threads asking for one key get one texture. The path is not checked here:
    // callers resolve it (resolveBundlePath).
    QxGraphicsTexture* getOrLoadTexture(const std::string& key, const std::string& path, const std::string& group);
    // "*" removes every entry, any other text the entries of that group. Textures still referenced
    // elsewhere live on.
    void removeTextures(const std::string& group);

    // Texture files named by downloaded data stay inside the bundle and the engine's own resources. The
    // normalised path when it is an "internal://" resource or lies under the configuration's folder, ""
    // otherwise; "file://localhost/" and "file:///" become "/". Without a configuration the path must be
    // relative and must not climb out of its folder.
    static std::string resolveBundlePath(const QxConfig* config, const std::string& path);

private:
    struct Entry
    {
        QxRefPtr<QxGraphicsTexture> mTexture;
        std::string mGroup;
    };

    std::unordered_map<std::string, Entry> mEntries;
    mutable QxMutex mMutex;
};
