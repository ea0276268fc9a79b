#pragma once

#include "classes/QxObject.h"
#include "foundation/QxMatrix.h"

#include <atomic>
#include <cstdint>

class QxModel;

// What the rendering core reads of a scene node that it sorts and draws: render bins and the draw list hold
// nodes by this type, the renderer draws their models, and per-draw shader values read their world
// matrices. The scene graph's spatial is its one implementation (a visual adds its model and sets the
// z-index), so the core knows no scene class and scene code turns a node back with QxSpatial::fromRenderNode.
// Its one state is the z-index; it derives from QxObject so that bins and the draw list can hold their nodes
// by count. Main thread only, like the scene graph. World transforms and bounds are read as they are: the
// transform and update passes bring them up to date before the cull.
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
    std::int32_t getDrawZIndex() const { return mDrawZIndex; }
    // Advances each time any node's z-index is set, so that a bin which took z-indices when its nodes were
    // added knows whether they still hold without reading every node again.
    static std::uint64_t getZIndexGeneration() { return sZIndexGeneration.load(std::memory_order_relaxed); }

protected:
    QxRenderNode() = default;
    // A copy starts at z-index 0, as a copied visual always has.
    QxRenderNode(const QxRenderNode& other) : QxObject(other) {}
    QxRenderNode& operator=(const QxRenderNode&) = delete;

    void setDrawZIndex(std::int32_t zIndex)
    {
        mDrawZIndex = zIndex;
        // Visuals are made on loading threads too.
        sZIndexGeneration.fetch_add(1, std::memory_order_relaxed);
    }

private:
    // Kept here rather than by the visual: it then lies in the count's padding, on the line the bins
    // already fetch for each item.
    std::int32_t mDrawZIndex = 0;
    inline static std::atomic<std::uint64_t> sZIndexGeneration{0};
};
