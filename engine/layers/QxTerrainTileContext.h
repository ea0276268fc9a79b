#pragma once

#include "scene/QxSpatialContext.h"

#include <cstdint>

class QxGraphicsTexture;

// A terrain tile's place in the quadtree (its parent's context and its quadrant, 0 to 3) and what it has
// loaded: its tile id (-1 until its mesh arrives) and its own image (null until loaded, dropped when the
// tile is released). Tiles without an image borrow the nearest ancestor's. Changed on the main thread
// only; shares its base's type record.
class QxTerrainTileContext : public QxSpatialContext
{
public:
    QxTerrainTileContext(QxTerrainTileContext* parent, int quadrant);
    ~QxTerrainTileContext() override;

    QxTerrainTileContext* getParent() const { return mParent.get(); }
    int getQuadrant() const { return mQuadrant; }
    int32_t getTileId() const { return mTileId; }
    void setTileId(int32_t id) { mTileId = id; }
    QxGraphicsTexture* getTexture() const { return mTexture.get(); }
    void setTexture(QxGraphicsTexture* texture);

    QxSpatialContext* clone() const override;
    void install(QxSpatial* spatial, const QxSpatialTag& tag) override;
    void uninstall(QxSpatial* spatial) override;
    QxTerrainTileContext* asTerrainTileContext() override { return this; }

private:
    QxRefPtr<QxTerrainTileContext> mParent;
    QxRefPtr<QxGraphicsTexture> mTexture;
    int mQuadrant;
    int32_t mTileId = -1;
};
