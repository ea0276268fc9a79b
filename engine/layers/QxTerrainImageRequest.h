#pragma once

#include "layerdata/QxArchiveEntryRequest.h"

#include <atomic>
#include <string>

class QxGraphicsTexture;
class QxRenderingTechniqueInstance;
class QxSpatial;
class QxTerrainLayer;

// Loads a terrain tile's own image. run() (load thread) reads the tile's part of the carto archive, which
// must be a byte array (an encoded PNG or JPEG file), and decodes it into a new texture of the request's
// own. complete() (main thread) has the tile's texture take the decoded image (QxGraphicsTexture::takeImage)
// and ends its load; for a new tile it then makes the texture the tile's image, draws every drawable of the
// tile with a new textured technique instance on it (face culling off, the layer's diffuse matrix once
// known), and marks the scene changed without asking for a frame. Without a tile node the request only
// reloads the image of a texture that is already drawn (one whose pixels the renderer released): made by
// QxResourceRequestFactory for "terrainTextureArchive://" names. An entry that is missing or not a readable
// image leaves the texture without pixels and marked failed (QxGraphicsResource::isLoadFailed). The request
// is the texture's load job until it is done or cancelled.
//
// Priority: 0 while cancelled, hidden or without camera, else half the layout's priority of the tile
// (images come after meshes of equal priority).
class QxTerrainImageRequest : public QxArchiveEntryRequest
{
public:
    // `tileNode` null: a reload into `texture` (see above). A negative tile id reads nothing.
    QxTerrainImageRequest(QxTerrainLayer* layer, QxSpatial* tileNode, int tileId, QxGraphicsTexture* texture);
    ~QxTerrainImageRequest() override;

    void complete() override;
    int getKind() const override { return eTerrainTexture; }
    float getPriority() const override { return mPriority.load(); }
    void updatePriority(QxCamera2* camera) override;
    void cancel(bool remove) override;
    // "terrain_" + layer name + "_tex".
    const char* getTypeName() const override { return mName.c_str(); }

    QxRenderingTechniqueInstance* getInstance() const { return mInstance.get(); }

private:
    std::string deliver(const QxObject& entry) override;
    QxArchiveManager* getArchiveManager() const override;

    const QxRefPtr<QxTerrainLayer> mLayer;
    // Under the request's mutex: cancel() may run on any thread.
    QxRefPtr<QxSpatial> mTileNode;
    QxRefPtr<QxGraphicsTexture> mTexture;
    // The image run() decoded, for complete() to publish; null when nothing could be decoded.
    QxRefPtr<QxGraphicsTexture> mImage;
    QxRefPtr<QxRenderingTechniqueInstance> mInstance;
    int mTileId;
    std::string mName;
    std::atomic<float> mPriority{0.0f};
};
