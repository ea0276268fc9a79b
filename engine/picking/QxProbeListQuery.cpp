/*
 * Pairs each surface the probe reports with the cell size noted when its visual began.
 */
#include "picking/QxProbeListQuery.h"

#include "objects/QxVisual.h"

#include <cfloat>

QxProbeListQuery::QxProbeListQuery(const QxVec3f& point, const std::set<std::uint32_t>& tags,
                                   const QxSpatialTag& layoutTag)
    : QxProbeVisitor(point, tags), mSize(FLT_MAX), mLayoutTag(layoutTag)
{}

void QxProbeListQuery::beginVisual(QxVisual& visual)
{
    findCellSize(visual, mLayoutTag, mSize);
}

void QxProbeListQuery::addHit(bool facingUp, float height)
{
    // The set compares heights alone, so at equal heights the entry inserted first stays, whatever
    // its facing or size.
    mHits.insert(Hit{facingUp, height, mSize});
}
