#pragma once

#include "application/loading/QxLoadRequest.h"
#include "foundation/QxRefPtr.h"

#include <atomic>
#include <string>

class QxDataBuffer;
class QxGraphicsTexture;
class QxRenderingTechniqueInstance;
class QxSpatial;
class QxTerrainLayer;

// Loads a terrain tile's own image. run() (load thread) reads the tile's part of the carto archive, which
// must be a byte array (an encoded image file), into a new buffer. complete() (main thread) gives the
// texture its bytes, makes it the tile's image, draws every drawable of the tile with a new textured
// technique instance on it (face culling off, the layer's diffuse matrix once known), and marks the scene
// changed without asking for a frame. The request is the texture's load job until it is done or
// cancelled.
//
// Priority: 0 while cancelled, hidden or without camera, else half the layout's priority of the tile
// (images come after meshes of equal priority).
class QxTerrainImageRequest : public QxLoadRequest
{
public:
    QxTerrainImageRequest(QxTerrainLayer* layer, QxSpatial* tileNode, int tileId, QxGraphicsTexture* texture);
    ~QxTerrainImageRequest() override;

    void run() override;
    void complete() override;
    int getKind() const override { return eTerrainTexture; }
    float getPriority() const override { return mPriority.load(); }
    void updatePriority(QxCamera2* camera) override;
    void cancel(bool remove) override;
    // "terrain_" + layer name + "_tex".
    const char* getTypeName() const override { return mName.c_str(); }

    QxRenderingTechniqueInstance* getInstance() const { return mInstance.get(); }

private:
    const QxRefPtr<QxTerrainLayer> mLayer;
    // Under the request's mutex: cancel() may run on any thread.
    QxRefPtr<QxSpatial> mTileNode;
    QxRefPtr<QxGraphicsTexture> mTexture;
    QxRefPtr<QxDataBuffer> mBytes;
    QxRefPtr<QxRenderingTechniqueInstance> mInstance;
    int mTileId;
    std::string mName;
    std::atomic<float> mPriority{0.0f};
};
