#pragma once

#include "picking/QxProbeVisitor.h"

// The probe of the camera's collision step: finds the surface under or over a point on which the camera
// must not go below. Of the surfaces found, the one of the visual with the smallest layout cell wins (a
// detailed floor before the coarse ground under it), and of equal cells the lowest one. A visual without a
// layout cell keeps the priority of the visual tested before it (the largest float before any).
// Apply it with root.accept(probe) on a graph whose world bounds and transforms are up to date.
class QxCollisionProbeVisitor : public QxProbeVisitor
{
public:
    // World coordinates. Visuals carry their layout cell under `layoutTag`. With `acceptBackFaces`,
    // surfaces facing down count too.
    QxCollisionProbeVisitor(const QxVec3f& point, const std::set<std::uint32_t>& tags,
                            const QxSpatialTag& layoutTag, bool acceptBackFaces);
    ~QxCollisionProbeVisitor() override;

    using QxProbeVisitor::apply;
    void apply(QxVisual& visual) override;

    bool hasHit() const { return mHasHit; }
    // The height of the surface kept (world z); meaningful only when hasHit().
    float getHitHeight() const { return mHitHeight; }
    // The priority of the surface kept: twice the half-width of its visual's layout cell.
    float getHitPriority() const { return mHitPriority; }

protected:
    bool acceptsDownwardFaces() const override { return mAcceptBackFaces; }
    void addHit(bool facingUp, float height) override;

private:
    bool mAcceptBackFaces;
    bool mHasHit = false;
    float mHitHeight = 0.0f;
    float mHitPriority;
    float mPriority;
    QxSpatialTag mLayoutTag;
};
