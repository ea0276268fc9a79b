/*
 * Decides whether two routing nodes are the same, by kind: places by ID, points on an edge by
 * coordinates within a tolerance on each axis, others by node index. Different kinds are never
 * equal.
 */
#include "routing/QxRoutingNode.h"

#include <cmath>

namespace {

constexpr float mscSamePoint = 0.000001f;

} // namespace

bool QxRoutingNode::equals(const QxRoutingModule::QxIRoutingNode& other) const
{
    const auto* node = dynamic_cast<const QxRoutingNode*>(&other);
    if (!node)
        return false;
    if (mFromPlace || node->mFromPlace)
        return mFromPlace && node->mFromPlace && mPlaceID == node->mPlaceID;
    if (mOnEdge || node->mOnEdge)
        return mOnEdge && node->mOnEdge && std::fabs(mX - node->mX) <= mscSamePoint &&
               std::fabs(mY - node->mY) <= mscSamePoint && std::fabs(mZ - node->mZ) <= mscSamePoint;
    return mNodeIndex == node->mNodeIndex;
}
