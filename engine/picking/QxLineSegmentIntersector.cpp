/*
 * Stores a world-space ray for subclasses that look for a hit, and offers a test of that ray
 * against a node's world bound.
 */
#include "picking/QxLineSegmentIntersector.h"

#include "bounds/QxBound.h"
#include "scene/QxSpatial.h"

QxLineSegmentIntersector::QxLineSegmentIntersector(const QxVec3f& origin, const QxVec3f& direction)
    : mOrigin(origin), mDirection(direction)
{}

QxLineSegmentIntersector::QxLineSegmentIntersector(const QxVec3f& origin, const QxVec3f& direction,
                                                   const std::set<std::uint32_t>& tags)
    : QxIntersector(tags), mOrigin(origin), mDirection(direction)
{}

bool QxLineSegmentIntersector::intersectsBound(const QxSpatial& node) const
{
    const QxBound* bound = node.getWorldBound();
    // The stored direction is used as given; nothing here normalises it.
    return bound && bound->intersectsRay(mOrigin, mDirection);
}
