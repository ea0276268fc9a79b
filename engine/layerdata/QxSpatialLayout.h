#pragma once

#include "layerdata/QxDataLayout.h"

#include <vector>

class QxArchiveManager;
class QxBoundingBox;
class QxCamera2;
class QxNode;
class QxPagedLOD;
class QxSpatial;
class QxSpatialTagMap;
class QxTransform;

// Base of the layouts that place a layer's content in space; the quadtree layout is the one kind. Made
// only through a subclass.
//
// The level-of-detail and load factors belong to the layer that owns the layout: it writes them (the
// square roots of its configured factors) before calling initTags, and its public setters overwrite them
// later. Distances are divided by them: a factor above 1 shows and loads detail from farther away. They
// are not archived.
class QxSpatialLayout : public QxDataLayout
{
    QX_DECLARE_CLASS_TYPE(QxSpatialLayout)

public:
    QxSpatialLayout* asSpatialLayout() override { return this; }
    const QxSpatialLayout* asSpatialLayout() const override { return this; }

    float getLODFactor() const { return mLODFactor; }
    void setLODFactor(float factor) { mLODFactor = factor; }
    float getLoadFactor() const { return mLoadFactor; }
    void setLoadFactor(float factor) { mLoadFactor = factor; }

    // Takes the tags the layout works with from the viewer's tag map; called once, before createRoot.
    virtual void initTags(QxSpatialTagMap& tagMap);

    // The root of a layer's paged content. The archive manager is the layer's, whose owner is the viewer's
    // tag map; it must outlive the root.
    virtual QxRefPtr<QxPagedLOD> createRoot(QxArchiveManager& archiveManager) = 0;
    // Placement of a tile's group in its parent tile's frame.
    virtual QxTransform computeTileTransform(int index) const = 0;
    // A new box; the caller owns it.
    virtual QxBoundingBox* computeTileBound(int index) const = 0;
    // Whether a paged tile's four quadrants have their coarse content.
    virtual bool isTileLoaded(QxSpatial& pagedLOD) const = 0;
    virtual bool isAncestor(unsigned ancestor, unsigned descendant) const = 0;
    // A paged tile's coarse (child 0) or fine (child 1) content.
    virtual void appendLowDetail(QxSpatial& node, std::vector<QxRefPtr<QxSpatial>>& list) const = 0;
    virtual void appendHighDetail(QxSpatial& node, std::vector<QxRefPtr<QxSpatial>>& list) const = 0;
    virtual void prependLowDetail(QxSpatial& node, std::vector<QxSpatial*>& list) const = 0;
    virtual void prependHighDetail(QxSpatial& node, std::vector<QxSpatial*>& list) const = 0;
    // How urgently a tile should load for the camera: 1 when the camera is over the tile, falling with
    // the squared distance, negative beyond the layout's size.
    virtual float computeTilePriority(int index, const QxCamera2& camera) const = 0;
    // Places the object in the deepest tile group below `tileGroup` that contains it.
    virtual void insert(QxSpatial& tileGroup, QxSpatial& object, int depth, bool exactDepth) = 0;
    // A new empty group for the root tile.
    virtual QxRefPtr<QxNode> createTileGroup() const = 0;

protected:
    QxSpatialLayout() = default;
    explicit QxSpatialLayout(unsigned count) : QxDataLayout(count) {}

private:
    float mLODFactor = 1.0f;
    float mLoadFactor = 1.0f;
};
