#pragma once

#include "picking/QxLineSegmentIntersector.h"
#include "scene/QxSpatialTag.h"

// Finds the nearest triangle along a ray through the visuals it is given (a render bin's drawables of the
// last frame, usually). Distances are measured along the direction from the origin; a later hit replaces
// the kept one only when strictly nearer, so of equal distances the first found wins. Hits at or behind
// the origin are ignored: what lies behind the camera must not hide what it sees.
class QxPickIntersector : public QxLineSegmentIntersector
{
public:
    // `tags` null accepts every visual; otherwise only visuals carrying one of the tag ids. The layout
    // tag is kept for the owner. With back-face culling, triangles facing away from the ray are skipped.
    QxPickIntersector(const QxVec3f& origin, const QxVec3f& direction, const std::set<std::uint32_t>* tags,
                      const QxSpatialTag& layoutTag, bool backFaceCulling);

    void intersect(QxSpatial* node) override;
    void intersectTriangle(const float* a, const float* b, const float* c) override;

    const QxSpatialTag& getLayoutTag() const { return mLayoutTag; }
    // Distance of the kept hit along the direction; +infinity before any hit.
    float getNearest() const { return mNearest; }

private:
    QxVec3f mLocalHitPoint;
    float mLocalNearest;
    float mNearest;
    bool mBackFaceCulling;
    QxSpatialTag mLayoutTag;
};

// Where the line o + t d meets the triangle (a, b, c), whatever the sign of t; false when the line is
// parallel to the triangle's plane or misses it. The edges are not symmetric: the hit must lie strictly
// inside the (a, b) side and more than 1e-6 inside the (a, c) side.
bool intersectRayTriangle(const QxVec3f& o, const QxVec3f& d, const QxVec3f& a, const QxVec3f& b, const QxVec3f& c,
                          QxVec3f& hit);
