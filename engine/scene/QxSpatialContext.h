#pragma once

#include "classes/QxObject.h"

#include <cstdint>

class QxAnimationContext;
class QxIntContext;
class QxLayerContext;
class QxPickableContext;
class QxQueryContext;
class QxRampContext;
class QxSpatial;
class QxSpatialReferenceContext;
class QxSpatialReferenceSearchContext;
class QxSizePolicyContext;
class QxSpatialTag;
class QxTerrainTileContext;
class QxTextLabelContext;
class QxTileContext;
class QxTransformSnapshotContext;

// Data or behaviour attached to a node under a tag, so that subsystems extend nodes without deriving node
// classes. The node holds a counted reference; a context is not told when its node is destroyed (no
// uninstall then), so a context must not rely on uninstall to release what it installed on the node.
class QxSpatialContext : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxSpatialContext)

public:
    // A new context of the same kind with the same data, installed nowhere; null when the kind is not
    // copied with its node.
    virtual QxSpatialContext* clone() const = 0;
    // Called after the context was attached to the node under the tag.
    virtual void install(QxSpatial* spatial, const QxSpatialTag& tag) = 0;
    // Called before the context is detached from the node.
    virtual void uninstall(QxSpatial* spatial) = 0;

    // The integer context kind shares this class's type record, so it is recognised through this query
    // rather than by class name.
    virtual const QxIntContext* asIntContext() const { return nullptr; }
    virtual QxAnimationContext* asAnimationContext() { return nullptr; }
    // Likewise for the tile context of the quadtree layout.
    virtual QxTileContext* asTileContext() { return nullptr; }
    virtual const QxTileContext* asTileContext() const { return nullptr; }
    // And for the contexts of the layers and of the spatial-reference search.
    virtual const QxSpatialReferenceContext* asSpatialReferenceContext() const { return nullptr; }
    virtual QxSpatialReferenceSearchContext* asSpatialReferenceSearchContext() { return nullptr; }
    virtual QxTerrainTileContext* asTerrainTileContext() { return nullptr; }
    virtual const QxRampContext* asRampContext() const { return nullptr; }
    virtual const QxQueryContext* asQueryContext() const { return nullptr; }
    virtual const QxLayerContext* asLayerContext() const { return nullptr; }
    virtual QxPickableContext* asPickableContext() { return nullptr; }
    virtual QxTransformSnapshotContext* asTransformSnapshotContext() { return nullptr; }
    virtual QxSizePolicyContext* asSizePolicyContext() { return nullptr; }
    // And for the layout of a text label.
    virtual QxTextLabelContext* asTextLabelContext() { return nullptr; }
    virtual const QxTextLabelContext* asTextLabelContext() const { return nullptr; }
    // The number by which searches find the node (the tile number of tile contexts); numbers grow with
    // depth. 0xFFFFFFFF: the context has none.
    virtual std::uint32_t getNumber() const { return 0xFFFFFFFFu; }
};
