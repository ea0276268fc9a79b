#pragma once

#include "archive/QxObject.h"
#include "foundation/QxMatrix.h"

#include <cstdint>

class QxModel;

// What the rendering core reads of a scene node that it sorts and draws: render bins and the draw list hold
// nodes by this type, the renderer draws their models, and per-draw shader values read their world
// matrices. The scene graph's spatial is its one implementation (a visual adds its model and z-index), so
// the core knows no scene class and scene code turns a node back with QxSpatial::fromRenderNode. It adds no
// state; it derives from QxObject only so that bins and the draw list can hold their nodes by count. Main
// thread only, like the scene graph. World transforms and bounds are read as they are: the transform and
// update passes bring them up to date before the cull.
class QxRenderNode : public QxObject
{
public:
    // The node's world transform as a matrix.
    virtual const QxMatrix4f& getDrawWorldMatrix() const = 0;
    // The point that depth-sorted bins measure, in scene coordinates: the centre of the world bound, the
    // world origin for a node without one.
    virtual QxVec3f getDrawSortCentre() const = 0;
    // What the renderer draws of the node; null for a node with nothing of its own to draw.
    virtual QxModel* getDrawModel() const = 0;
    // Ordered before depth by depth-sorted bins; 0 for a node that is not a visual.
    virtual std::int32_t getDrawZIndex() const = 0;
};
