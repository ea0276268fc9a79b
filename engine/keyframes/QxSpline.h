#pragma once

#include "foundation/QxQuaternion.h"
#include "foundation/QxVector.h"

#include <vector>

// A point of a spline path: where it lies, the frame of the path there (its z along the travel), the unit
// direction of travel and the distance from the path's start along the control polyline.
struct QxSplineKnot
{
    QxVec3f mPosition;
    QxQuatf mOrientation;
    QxVec3f mTangent;
    float mLength = 0.0f;
};

// The knots of a path through control points whose corners are rounded off: each inner point gives way to
// two knots, one on each neighbouring segment at the corner radius from it (at most half the segment), and
// every knot gets a frame whose up is +z, or for steep knots the up of the frames around them.
class QxSpline
{
public:
    // Whether the points make a path: at least two, all finite, no two consecutive ones equal.
    static bool isPath(const std::vector<QxVec3f>& points);

    // The points make a path (isPath). A negative (or NaN) radius is taken as 0: sharp corners.
    QxSpline(const std::vector<QxVec3f>& points, float cornerRadius);

    const std::vector<QxSplineKnot>& getKnots() const { return mKnots; }
    // Of the last knot; 0 without knots.
    float getTotalLength() const { return mKnots.empty() ? 0.0f : mKnots.back().mLength; }

    // The point and frame at a distance along the path; beyond either end, the end knot's. Without knots
    // (points that make no path) false, and nothing is written.
    bool evaluate(float distance, QxVec3f& position, QxQuatf& orientation) const;

private:
    void orient();

    std::vector<QxSplineKnot> mKnots;
};
