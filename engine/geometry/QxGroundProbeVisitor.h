#pragma once

#include "picking/QxProbeVisitor.h"

#include <cstdint>
#include <set>
#include <vector>

class QxSpatialTagMap;

namespace QxEngine {
class QxSceneHost;
}

// Finds the ground under a point, for altitudes relative to the ground (points and lines): the surfaces
// facing up (and, when asked, those facing down) of the visuals carrying one of the given layer tags whose
// triangle covers the point in the horizontal plane. Of those, the surfaces of the finest layout cell win:
// a surface's priority is the number of the spatial-layout context of the nearest node on its path that
// carries one (0 when none does), which grows with the cell's depth; among equal priorities the highest
// surface wins. Apply it with root.accept(probe) on a graph whose world transforms and bounds are up to
// date. Main thread only.
class QxGroundProbeVisitor : public QxProbeVisitor
{
public:
    // The point in world coordinates; `layerTags` are tag ids ("layer::" + name of the layers to search).
    QxGroundProbeVisitor(QxSpatialTagMap& tagMap, const QxVec3f& point, const std::set<std::uint32_t>& layerTags,
                         bool acceptBackFaces);
    ~QxGroundProbeVisitor() override;

    bool hasHit() const { return mHit; }
    // The world height of the surface found; 0 without one.
    float getHeight() const { return mHeight; }
    float getPriority() const { return mBestPriority; }

    // The layer-name tags of the viewer's layers whose ground flag is set.
    static std::set<std::uint32_t> findGroundLayerTags(QxEngine::QxSceneHost& viewer);
    // Probes the viewer's scene (bounds as the last frame left them) under the point and, when ground is
    // found, adds its height to the point's z. Whether ground was found.
    static bool raiseToGround(QxEngine::QxSceneHost& viewer, QxVec3f& point);

    using QxProbeVisitor::apply;
    using QxProbeVisitor::enter;
    using QxProbeVisitor::leave;
    bool enter(QxNode& node) override;
    void leave(QxNode& node) override;

protected:
    void beginVisual(QxVisual& visual) override;
    bool acceptsDownwardFaces() const override { return mAcceptBackFaces; }
    void addHit(bool facingUp, float height) override;

private:
    // The node's own priority, when it carries a spatial-layout context with a number.
    bool findPriority(const QxSpatial& node, float& priority) const;

    QxSpatialTag mLayoutTag;
    bool mAcceptBackFaces;
    bool mHit = false;
    float mHeight = 0.0f;
    float mBestPriority = 0.0f;
    // The priority of the group being walked, and of the visual whose surfaces are being tested.
    float mCurrentPriority = 0.0f;
    float mVisualPriority = 0.0f;
    // The priorities in force above each entered group, to restore on leaving it.
    std::vector<float> mOuterPriorities;
};
