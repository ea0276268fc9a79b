#pragma once

#include "picking/QxProbeVisitor.h"

// Finds the surface nearest to the probe point in height, above or below it. Of surfaces at the same
// distance the first found stays. One-sided, it takes only surfaces facing up.
class QxProbeQuery : public QxProbeVisitor
{
public:
    QxProbeQuery(const QxVec3f& point, const std::set<std::uint32_t>& tags, bool twoSided);

    bool hasHit() const { return mHasHit; }
    // The height of the surface found (world z); meaningful only when hasHit().
    float getDistance() const { return mZ; }

protected:
    bool acceptsDownwardFaces() const override { return mTwoSided; }
    void addHit(bool facingUp, float height) override;

private:
    bool mTwoSided;
    bool mHasHit = false;
    float mZ = 0.0f;
};
