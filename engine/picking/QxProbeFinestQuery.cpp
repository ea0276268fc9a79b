/*
 * Keeps a single surface out of those the probe reports, judged by the cell size noted when its
 * visual began.
 */
#include "picking/QxProbeFinestQuery.h"

#include "objects/QxVisual.h"

#include <cfloat>

QxProbeFinestQuery::QxProbeFinestQuery(const QxVec3f& point, const std::set<std::uint32_t>& tags, bool twoSided,
                                       const QxSpatialTag& layoutTag)
    : QxProbeVisitor(point, tags), mTwoSided(twoSided), mKeptSize(FLT_MAX), mSize(FLT_MAX), mLayoutTag(layoutTag)
{}

void QxProbeFinestQuery::beginVisual(QxVisual& visual)
{
    findCellSize(visual, mLayoutTag, mSize);
}

void QxProbeFinestQuery::addHit(bool, float height)
{
    // With size 8 at height 5 kept, a hit of size 4 at height 9 replaces it, while one of size 8
    // must lie below 5.
    if (mHasHit && !(mSize < mKeptSize || (mSize == mKeptSize && height < mZ)))
        return;
    mHasHit = true;
    mZ = height;
    mKeptSize = mSize;
}
