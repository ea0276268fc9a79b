#pragma once

#include "scene/QxSpatialCallback.h"

// Keeps a paged tile's bound over its whole tile, loaded or not, so that the update pass's view test
// reaches tiles whose content has not arrived: after the bound pass recomputed the bound from the
// children, the tile's box (in the parent's frame, like the bound) is merged into it. Registered as an
// update-bound callback on the paged levels of detail of a quadtree layout.
class QxQuadtreeBoundCallback : public QxSpatialCallback
{
public:
    void notifyUpdateBound(QxSpatial::CallbackType type, QxSpatial* spatial, QxNodeVisitor* visitor) override;
    void notifyUpdate(QxSpatial::CallbackType, QxSpatial*, QxUpdateVisitor*) override {}
};
