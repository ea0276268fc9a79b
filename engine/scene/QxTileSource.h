#pragma once

#include "archive/QxObject.h"

class QxArchiveManager;
class QxLoadRequest;
class QxSpatial;
class QxSpatialContext;
class QxSpatialTag;

// What the paged tiles of a quadtree layout need of a layer: the layers are the tile sources of the
// archive manager (QxArchiveManager::getTileSources), in the layer registry's order. A tile carries one
// context per source under the source's tag ("layer::" followed by the layer's name); a tile load asks
// every enabled source whose context the tile carries for the part of its content with the tile's
// number.
//
// Threads: the sources are listed and consulted on the main thread, except createTileLoadRequest, which a
// load thread calls while it builds a detached tile.
class QxTileSource : public QxObject
{
public:
    // The layer's tile-source flag (not its visible flag): new tile loads pass over a source that is off.
    virtual bool isTileSourceEnabled() const = 0;
    virtual const QxSpatialTag& getTileSourceTag() const = 0;
    // Tiles that carry this source's context are never released once loaded.
    virtual bool isTileNoUnload() const = 0;
    // The context of quadrant k (0 upper left, 1 upper right, 2 lower left, 3 lower right) of the tile
    // whose context under the source's tag is `parent`; null to leave the quadrant without one.
    virtual QxSpatialContext* createQuadrantContext(QxSpatialContext* parent, int quadrant) = 0;
    // Load thread: a request that loads part `partId` of the layer into `tileNode`, a new group that no
    // other thread sees yet; null when the layer has nothing to load. The caller runs it at once.
    virtual QxRefPtr<QxLoadRequest> createTileLoadRequest(QxSpatial* tileNode, int partId) = 0;
    // A loaded tile is being released: the source lets go of what it holds for it (textures).
    virtual void unloadTile(QxSpatial& tile) = 0;
    // The archive manager whose listeners hear of this source's attached tiles; may be null.
    virtual QxArchiveManager* getTileArchiveManager() const = 0;
};
