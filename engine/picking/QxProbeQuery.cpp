/*
 * Keeps, of the surfaces the probe reports, the one whose height differs least from the point's.
 */
#include "picking/QxProbeQuery.h"

#include <cmath>

QxProbeQuery::QxProbeQuery(const QxVec3f& point, const std::set<std::uint32_t>& tags, bool twoSided)
    : QxProbeVisitor(point, tags), mTwoSided(twoSided)
{}

void QxProbeQuery::addHit(bool, float height)
{
    // From z 10, a hit at 12 replaces one at 7 but not one at 8.
    if (mHasHit && !(std::fabs(mPoint.z() - height) < std::fabs(mPoint.z() - mZ)))
        return;
    mHasHit = true;
    mZ = height;
}
