#pragma once

#include "foundation/QxVector.h"
#include "picking/QxIntersector.h"

// An intersector that casts a ray (origin and direction in world coordinates) and keeps one hit. The
// subclasses decide which hit to keep: they fill the local ray for the node under test, the candidate
// indices from their triangle test, and the hit fields when they keep a node's hit.
class QxLineSegmentIntersector : public QxIntersector
{
public:
    // `direction` is unit length for the bound test. The first form accepts every visual.
    QxLineSegmentIntersector(const QxVec3f& origin, const QxVec3f& direction);
    QxLineSegmentIntersector(const QxVec3f& origin, const QxVec3f& direction, const std::set<std::uint32_t>& tags);

    // The node's world bound against the ray: a sphere is tested against the whole line, a box against the
    // ray from the origin on. False without a world bound.
    bool intersectsBound(const QxSpatial& node) const;

    const QxVec3f& getOrigin() const { return mOrigin; }
    const QxVec3f& getDirection() const { return mDirection; }
    bool hasHit() const { return mHasHit; }
    // World coordinates; meaningful only when hasHit().
    const QxVec3f& getHitPoint() const { return mHitPoint; }
    QxSpatial* getHitNode() const { return mHitNode; }
    // -1 before any hit.
    int getHitGeometryIndex() const { return mHitGeometryIndex; }
    int getHitPrimitiveIndex() const { return mHitPrimitiveIndex; }

protected:
    QxVec3f mOrigin;
    QxVec3f mDirection;
    QxVec3f mLocalOrigin;
    QxVec3f mLocalDirection;
    QxVec3f mHitPoint;
    // Not counted: the node is valid while the bins or the graph that were searched hold it.
    QxSpatial* mHitNode = nullptr;
    int mCandidateGeometryIndex = -1;
    int mCandidatePrimitiveIndex = 0;
    int mHitGeometryIndex = -1;
    int mHitPrimitiveIndex = 0;
    bool mHasHit = false;
};
