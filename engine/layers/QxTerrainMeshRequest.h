#pragma once

#include "application/loading/QxLoadRequest.h"
#include "foundation/QxRefPtr.h"

#include <atomic>
#include <string>

class QxSpatial;
class QxTerrainLayer;

// Loads a terrain tile's mesh. run() (load thread) reads the tile's part of the DEM archive, kept only when
// it is a switch node. complete() (main thread) records the tile id, queues the tile's image request, gives
// the mesh the nearest ancestor's image through the matching texture matrix (when one is loaded and the
// layer's diffuse matrix is known), and attaches the mesh to the tile node.
//
// Priority: 0 while cancelled, hidden or without camera, else the layout's priority of the tile.
class QxTerrainMeshRequest : public QxLoadRequest
{
public:
    enum
    {
        eTerrainMesh = 8
    };

    QxTerrainMeshRequest(QxTerrainLayer* layer, QxSpatial* tileNode, int tileId);
    ~QxTerrainMeshRequest() override;

    void run() override;
    void complete() override;
    int getKind() const override { return eTerrainMesh; }
    float getPriority() const override { return mPriority.load(); }
    void updatePriority(QxCamera2* camera) override;
    void cancel(bool remove) override;
    // "terrain_" + layer name + "_dem".
    const char* getTypeName() const override { return mName.c_str(); }

private:
    const QxRefPtr<QxTerrainLayer> mLayer;
    // Under the request's mutex: cancel() may run on any thread.
    QxRefPtr<QxSpatial> mTileNode;
    QxRefPtr<QxSpatial> mContent;
    int mTileId;
    std::string mName;
    std::atomic<float> mPriority{0.0f};
};
