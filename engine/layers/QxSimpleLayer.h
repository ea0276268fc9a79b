#pragma once

#include "layers/QxLayer.h"
#include "layers/QxLayerLoader.h"
#include "threads/QxMutex.h"

#include <cstdint>
#include <map>
#include <set>

class QxGraphicsTexture;
class QxRealArchive;
class QxSimpleLayerTextureRequest;

// The ordinary layer of a dataset: its content is a layer archive whose root is a spatial layout (a
// quadtree) and whose parts are the layout's tiles, loaded by part number as the camera comes near. An
// optional second archive, the library, holds the tiles' textures by number: a drawable whose texture
// descriptor names a library entry is drawn with a neutral coloured technique once loaded, and with its
// texture (one texture per entry, shared by every tile that uses it) once the entry is read.
//
// Threads: parts load on load threads and are attached in the main-thread completion of their request;
// the texture entries are shared with texture requests and guarded by the texture mutex.
class QxSimpleLayer : public QxLayer
{
    QX_DECLARE_CLASS_TYPE(QxSimpleLayer)

public:
    struct TextureEntry
    {
        uint32_t mId = 0;
        // Held while a loaded drawable uses the entry.
        QxRefPtr<QxGraphicsTexture> mTexture;
        std::set<QxRefPtr<QxSpatial>> mSpatials;
    };
    using TextureEntries = std::map<uint32_t, TextureEntry>;

    // `archive` has a root; `library` may be null. When the archive's root is a spatial layout it takes the
    // factors (already square-rooted by the loader) and the tag map's tags.
    QxSimpleLayer(const std::string& name, const std::string& semanticTag, QxArchiveManager* archiveManager,
                  QxSpatialTagMap& tagMap, QxRealArchive* archive, QxRealArchive* library, int distanceMode,
                  bool noUnload, float lodFactor, float loadFactor);
    ~QxSimpleLayer() override;

    QxRefPtr<QxLoadRequest> createLoadRequest(QxSpatial* tileNode, int partId) override;
    // A new layer context, whatever the quadrant.
    QxSpatialContext* createLayerContext(QxSpatialContext* parent, int quadrant) override;
    // Forgets every node of the subtree in the texture entries.
    void visitSpatial(QxSpatial& spatial) override;
    // Named "<class>::<name>" (QxSimpleLayer::ground), with the layer context under the name tag and under
    // "layerRoot", and the layout's root (with its own layer context, distance mode and no-unload flag)
    // as child. Null while the archive has no spatial layout.
    QxNode* editNode() override;
    QxSpatialLayout* editSpatialLayout() override;
    const QxSpatialLayout* getSpatialLayout() const;
    // The layout's factors; without a layout the setters do nothing and the getters give NaN.
    void setLODFactor(float factor) override;
    void setLoadFactor(float factor) override;
    float getLODFactor() const override;
    float getLoadFactor() const override;
    void accept(QxLayerVisitor& visitor) override;
    void detachArchiveManager() override;
    using QxLayer::applyLayerShaderValues;
    void applyLayerShaderValues(QxSpatial* spatial) override;

    QxRealArchive* getArchive() const { return mArchive.get(); }
    QxRealArchive* getLibrary() const { return mLibrary.get(); }
    int getDistanceMode() const { return mDistanceMode; }

    // Main thread. Records that the spatial uses library entry `id`, makes the entry's texture
    // ("textureArchive://<layer>/<id>") when it has none, and binds it to the spatial.
    void ensureTileTexture(QxSpatial* spatial, uint32_t id);
    // Main thread. Each render batch of the spatial whose texture descriptor names the entry gets a new
    // textured technique instance with the entry's texture on "sDiffuse" (filter and clamps from the
    // descriptor) and an alpha test. Nothing without a model or texture. The caller holds the texture
    // mutex.
    void bindTileTexture(QxSpatial* spatial, TextureEntry& entry);
    // The spatial no longer uses any entry; an entry left unused drops its texture.
    void releaseTileTextures(QxSpatial* spatial);

    QxMutex& getTextureMutex() const { return mTextureMutex; }
    // The caller holds the texture mutex.
    TextureEntries& getTextureEntries() { return mTextureEntries; }

protected:
    // The part tag "qxlayer".
    const QxSpatialTag& getQxLayerTag() const { return mQxLayerTag; }

private:
    QxRefPtr<QxRealArchive> mArchive;
    QxRefPtr<QxRealArchive> mLibrary;
    int mDistanceMode;
    TextureEntries mTextureEntries;
    mutable QxMutex mTextureMutex;
    QxSpatialTag mQxLayerTag;
};

// Registered under "QxSimpleLayer": "@archive" (required: no root, no layer), "@library", "@distancePolicy",
// "@semanticTag", "@noUnload", "@LODFactor" (1.5), "@loadFactor" (0.8), then the models and "@translate".
class QxSimpleLayerLoader : public QxLayerLoader
{
public:
    QxRefPtr<QxLayer> load(const QxLayerDescription& description, QxArchiveManager* archiveManager) override;

protected:
    // What the element of a simple layer, or of a layer derived from it, gives its constructor.
    struct Settings
    {
        QxRefPtr<QxRealArchive> mArchive;
        // Null when the element names none and the kind reads a library only when named.
        QxRefPtr<QxRealArchive> mLibrary;
        int mDistanceMode = 0;
        std::string mSemanticTag;
        bool mNoUnload = false;
        // Square-rooted, as the layer takes them.
        float mLODFactor = 1.0f;
        float mLoadFactor = 1.0f;
    };
    enum LibraryRule
    {
        eLibraryWhenNamed,
        // The library archive is made even for an empty path (it then has no root).
        eLibraryAlways
    };

    // The archives and attributes of a simple layer's element. False (no layer) without an archive manager
    // with a tag map, or when the layer archive has no root.
    static bool readSettings(const QxLayerDescription& description, QxArchiveManager* archiveManager,
                             LibraryRule libraryRule, Settings& settings);
};
