#pragma once

#include "picking/QxProbeVisitor.h"

#include <set>

// Lists every surface above and below the probe point, both facings, one per height (a second surface at
// a height already listed is dropped), lowest first, each with the size of its visual's layout cell (a
// visual without a cell keeps the size of the one before; FLT_MAX before any).
class QxProbeListQuery : public QxProbeVisitor
{
public:
    struct Hit
    {
        bool mFacingUp;
        // World z.
        float mZ;
        float mSize;
        friend bool operator<(const Hit& a, const Hit& b) { return a.mZ < b.mZ; }
    };

    QxProbeListQuery(const QxVec3f& point, const std::set<std::uint32_t>& tags, const QxSpatialTag& layoutTag);

    const std::set<Hit>& getHits() const { return mHits; }

protected:
    void beginVisual(QxVisual& visual) override;
    bool acceptsDownwardFaces() const override { return true; }
    void addHit(bool facingUp, float height) override;

private:
    std::set<Hit> mHits;
    float mSize;
    QxSpatialTag mLayoutTag;
};
