#pragma once

#include "layerdata/QxSpatialLayout.h"
#include "scene/QxSpatialTag.h"

#include <string>

class QxSpatialContext;

// The spatial layout of the engine's layers: a square of side rootSize centred on the scene origin, cut
// into a quadtree of tiles from level 0 (the whole square) down to level endDepth.
//
// Tiles are numbered level by level: tile 0 is the root, the children of tile n are 4n+1 (upper left),
// 4n+2 (upper right), 4n+3 (lower left) and 4n+4 (lower right). Level L holds 4^L tiles starting at
// (4^L - 1)/3. decodeTile gives a tile's level, column x (from the left) and row y (from the bottom).
// The element-offset table holds one entry per tile of the complete tree, so endDepth is at most
// mscMaxEndDepth: the tile count of a deeper tree does not fit in 32 bits.
//
// With centred tiles each tile group is placed at its tile's centre, relative to its parent tile's centre
// (computeTileTransform); otherwise every group shares the layout's frame. A tile of level l shows its
// four finer tiles below the distance rootSize * 2^-l, its own side.
//
// The projection descriptor is the text from which the engine builds the dataset's projection: "key=value"
// pairs joined by "&" ("name", "zone", "north", "xoffset", "yoffset"); the layout only stores it.
class QxQuadtreeLayout : public QxSpatialLayout
{
    QX_DECLARE_CLASS_TYPE(QxQuadtreeLayout)

public:
    static constexpr unsigned mscMaxEndDepth = 14;

    // Depths 0, an empty table; the archive reader fills the rest.
    QxQuadtreeLayout();
    // A layout whose table has an entry per tile of levels 0 to endDepth; null when endDepth is above
    // mscMaxEndDepth.
    static QxQuadtreeLayout* create(unsigned startDepth, unsigned endDepth);

    // Tiles of a complete tree of levels 0 to endDepth; 0 when endDepth is above mscMaxEndDepth.
    static unsigned getTileCount(unsigned endDepth);
    // (4^level - 1) / 3; level is at most 15, the deepest level whose indices fit in 32 bits.
    static unsigned getFirstTileIndex(unsigned level);
    static void decodeTile(unsigned index, unsigned& level, unsigned& x, unsigned& y);
    // The inverse of decodeTile: `first` is getFirstTileIndex(level); y counts from the bottom.
    static unsigned encodeTile(unsigned level, unsigned x, unsigned y, unsigned first);

    unsigned getStartDepth() const { return mStartDepth; }
    void setStartDepth(unsigned depth) { mStartDepth = depth; }
    unsigned getEndDepth() const { return mEndDepth; }
    // False, and nothing changed, above mscMaxEndDepth. The table keeps its size.
    bool setEndDepth(unsigned depth);
    // Side of the level-0 tile in scene units, also the distance below which the root shows its four
    // level-1 tiles.
    float getRootSize() const { return mRootSize; }
    void setRootSize(float size) { mRootSize = size; }
    // Kept with the layout; nothing in the engine depends on it.
    float getDistanceCoeff() const { return mDistanceCoeff; }
    void setDistanceCoeff(float coeff) { mDistanceCoeff = coeff; }
    bool getCenteredTiles() const { return mCenteredTiles; }
    void setCenteredTiles(bool centered) { mCenteredTiles = centered; }
    // Kept with the layout; nothing in the engine depends on it.
    bool getCumulativeLods() const { return mCumulativeLods; }
    void setCumulativeLods(bool cumulative) { mCumulativeLods = cumulative; }
    std::string getProjectionDescriptor() const { return mProjectionDescriptor; }
    void setProjectionDescriptor(const std::string& descriptor) { mProjectionDescriptor = descriptor; }
    // The tag under which tile groups carry their tile context; invalid until initTags.
    const QxSpatialTag& getQuadtreeTag() const { return mQuadtreeTag; }

    // Takes the tag "quadtree".
    void initTags(QxSpatialTagMap& tagMap) override;
    // The root tile, a paged level of detail under the tag "spatialLayout" of the manager's tag map, with a
    // tile context (this layout, tile 0). Slot 0, the coarse content, shows beyond rootSize and loads at any
    // distance from the tile sources; slot 1 (only when endDepth is not 0) shows and loads nearer than
    // rootSize the group of the four level-1 tiles, each built the same way, down to endDepth. The root's
    // bound is the tile's until content arrives. The caller attaches its layer context and sets the
    // distance mode and no-unload flag.
    QxRefPtr<QxPagedLOD> createRoot(QxArchiveManager& archiveManager) override;
    // Identity without centred tiles; else the offset of the tile's centre from its parent's centre. A
    // negative index gives the identity.
    QxTransform computeTileTransform(int index) const override;
    // Half-extent (side/2, side/2, 0), centred on 0 with centred tiles, else placed in the layout's frame.
    // A negative index gives an empty box.
    QxBoundingBox* computeTileBound(int index) const override;
    bool isTileLoaded(QxSpatial& pagedLOD) const override;
    // Whether `descendant` lies in `ancestor`'s subtree, strictly below it.
    bool isAncestor(unsigned ancestor, unsigned descendant) const override;
    // Non-null children only.
    void appendLowDetail(QxSpatial& node, std::vector<QxRefPtr<QxSpatial>>& list) const override;
    void appendHighDetail(QxSpatial& node, std::vector<QxRefPtr<QxSpatial>>& list) const override;
    void prependLowDetail(QxSpatial& node, std::vector<QxSpatial*>& list) const override;
    void prependHighDetail(QxSpatial& node, std::vector<QxSpatial*>& list) const override;
    // 1 - d^2 / rootSize^2, d being the distance from the camera to the tile's bounding circle (0
    // inside it); 0 for a negative index.
    float computeTilePriority(int index, const QxCamera2& camera) const override;
    // Descends from `tileGroup` (a group carrying a tile context under the quadtree tag) into the child
    // tile that contains the object in x and y, creating tile groups on the way, down to the depth limit:
    // endDepth when depth < 1; depth with exactDepth; else the larger of depth and endDepth. An object
    // that fits all the way ends in a group of level limit + 1; one that straddles tiles stays higher.
    // The object keeps its place in the scene: its transform (or its animated "position") is re-expressed
    // in the frame of each group it descends into. Tile slots 0 to 3 of a group hold its child tiles;
    // objects are appended after them.
    void insert(QxSpatial& tileGroup, QxSpatial& object, int depth, bool exactDepth) override;
    // Four empty tile slots and a tile context (no layout, tile 0) under the quadtree tag.
    QxRefPtr<QxNode> createTileGroup() const override;

private:
    // A group with four empty tile slots and `context` under the quadtree tag.
    QxNode* createGroup(QxSpatialContext* context) const;
    // Moves the object's frame from its current parent frame into the frame of `group`.
    static void reexpressIn(QxSpatial& object, const QxSpatial& group);

    unsigned mStartDepth = 0;
    unsigned mEndDepth = 0;
    float mRootSize = 1.0f;
    float mDistanceCoeff = 0.0f;
    bool mCenteredTiles = true;
    bool mCumulativeLods = false;
    std::string mProjectionDescriptor;
    QxSpatialTag mQuadtreeTag;
};
