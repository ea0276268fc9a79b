/*
 * Loads, looks up and drops the textures of one map keyed by id or path. Configuration textures
 * travel from XML attributes through folder prefixing and resolveBundlePath to a texture object
 * built on the path, while addTexture and getOrLoadTexture insert what they are given without a
 * path check. Insertions use emplace, so the first entry under a key stays, even against another
 * group. The methods that touch the entries take mMutex; resolveBundlePath is static and needs no
 * lock.
 */
#include "textures/QxTextureLibrary.h"

#include "application/loading/QxConfig.h"
#include "application/loading/QxFileAccess.h"
#include "foundation/QxLogger.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureCube.h"
#include "threads/QxScopedLock.h"
#include "xml/QxXmlNode.h"

namespace {

// Resource folder kinds of the configuration.
constexpr int scImagesFolder = 2;
constexpr int scConfigFolder = 5;

// Looks only at the front, so the path must be normalised first: "../a" is caught, "a/../../b" is
// not, and "..a" counts as an ordinary name.
bool climbsOut(const std::string& relative)
{
    return relative == ".." || relative.starts_with("../");
}

} // namespace

QxTextureLibrary::QxTextureLibrary()
{
    mEntries.max_load_factor(1.0f);
}

QxTextureLibrary::~QxTextureLibrary() = default;

std::string QxTextureLibrary::resolveBundlePath(const QxConfig* config, const std::string& path)
{
    if (path.starts_with("internal://"))
        return path;
    std::string local = path;
    if (local.starts_with("file://localhost/"))
        local.erase(0, std::string("file://localhost").size());
    else if (local.starts_with("file:///"))
        local.erase(0, std::string("file://").size());
    const std::string normalised = QxEngine::normalizePath(local);
    const std::string root =
        config ? QxEngine::normalizePath(config->getResourcePath(scConfigFolder)) : std::string();
    if (root.empty() || root == "./") {
        // A configuration found in the working folder: its bundle is everything below it.
        if (QxEngine::isAbsolutePath(normalised) || normalised.starts_with("file:") || climbsOut(normalised))
            return std::string();
        return normalised;
    }
    // With root "/b/", "/b/img/a.png" passes. The remainder is tested as well, because a matching
    // prefix says nothing about a ".." right after it.
    if (!normalised.starts_with(root) || climbsOut(normalised.substr(root.size())))
        return std::string();
    return normalised;
}

void QxTextureLibrary::loadFromXml(const QxXmlNode& textures, const std::string& group, const QxConfig& config,
                                   bool enhancedShaders)
{
    QxXmlNode elements = textures.select("./texture");
    // Held for the whole loop. Entries are therefore stored directly below: addTexture would lock
    // the non-recursive mutex again and deadlock.
    QxScopedLock lock(&mMutex);
    while (elements.hasNext()) {
        elements.next();
        std::string textureClass;
        elements.getString("@class", textureClass, "");
        // An element whose class is neither of these names is loaded in both modes.
        if ((textureClass == "eEnhancedShaders" && !enhancedShaders) ||
            (textureClass == "eSimpleShaders" && enhancedShaders))
            continue;
        std::string id;
        std::string resource;
        std::string type;
        elements.getString("@id", id, "");
        elements.getString("@resource", resource, "");
        elements.getString("@type", type, "");
        if (!QxEngine::isAbsolutePath(resource) && !resource.starts_with("internal://"))
            resource = config.getResourcePath(scImagesFolder) + resource;
        const std::string path = resolveBundlePath(&config, resource);
        if (path.empty()) {
            QxLogger logger(2);
            QxLogStream message = logger.log(1);
            message << "Resource outside the bundle refused: \"" << resource << "\"";
            message.flush();
            continue;
        }
        QxRefPtr<QxGraphicsTexture> texture;
        if (type == "eTextureCube")
            texture = new QxTextureCube(QxGraphicsTexture::eFormatEncoded, path);
        else
            texture = new QxTexture2D(QxGraphicsTexture::eFormatEncoded, path);
        // If the id is taken, the old entry stays and the new texture is released at the end of
        // this pass.
        mEntries.emplace(id, Entry{texture, group});
    }
}

bool QxTextureLibrary::addTexture(const std::string& id, QxGraphicsTexture* texture, const std::string& group)
{
    if (!texture)
        return false;
    QxScopedLock lock(&mMutex);
    return mEntries.emplace(id, Entry{texture, group}).second;
}

QxGraphicsTexture* QxTextureLibrary::getTexture(const std::string& id) const
{
    QxScopedLock lock(&mMutex);
    auto found = mEntries.find(id);
    return found != mEntries.end() ? found->second.mTexture.get() : nullptr;
}

QxGraphicsTexture* QxTextureLibrary::getOrLoadTexture(const std::string& key, const std::string& path,
                                                      const std::string& group)
{
    // Covers lookup and insertion together, so no other thread can register the key in between.
    QxScopedLock lock(&mMutex);
    auto found = mEntries.find(key);
    if (found == mEntries.end()) {
        QxRefPtr<QxGraphicsTexture> texture(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, path));
        found = mEntries.emplace(key, Entry{texture, group}).first;
    }
    return found->second.mTexture.get();
}

void QxTextureLibrary::removeTextures(const std::string& group)
{
    QxScopedLock lock(&mMutex);
    if (group == "*") {
        mEntries.clear();
        return;
    }
    // The comparison is exact, so "" removes just the entries with an empty group name.
    std::erase_if(mEntries, [&](const auto& entry) { return entry.second.mGroup == group; });
}
