#pragma once

#include "picking/QxProbeVisitor.h"

// Finds the surface of the finest layout cell under or over the probe point: a surface replaces the one
// kept when its visual's cell is smaller, or as small and the surface lower. A visual without a cell keeps
// the size of the one before (FLT_MAX before any). One-sided, it takes only surfaces facing up.
class QxProbeFinestQuery : public QxProbeVisitor
{
public:
    QxProbeFinestQuery(const QxVec3f& point, const std::set<std::uint32_t>& tags, bool twoSided,
                       const QxSpatialTag& layoutTag);

    bool hasHit() const { return mHasHit; }
    // The height of the surface found (world z); meaningful only when hasHit().
    float getDistance() const { return mZ; }
    // The size of its cell.
    float getSize() const { return mKeptSize; }

protected:
    void beginVisual(QxVisual& visual) override;
    bool acceptsDownwardFaces() const override { return mTwoSided; }
    void addHit(bool facingUp, float height) override;

private:
    bool mTwoSided;
    bool mHasHit = false;
    float mZ = 0.0f;
    float mKeptSize;
    float mSize;
    QxSpatialTag mLayoutTag;
};
