/*
 * Turns a polyline of control points into a smooth path with a frame at each place. The
 * constructor replaces inner points by pairs of knots, and orient() then fills in the knots'
 * frames from their tangents and lengths. evaluate() finds the two knots around a distance and
 * blends them: a cubic Hermite curve for the position, a slerp for the frame. Points that make no
 * path leave the knot list empty, which evaluate() reports as false.
 */
#include "keyframes/QxSpline.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

const QxVec3f scUnitY(0.0f, 1.0f, 0.0f);
const QxVec3f scUnitZ(0.0f, 0.0f, 1.0f);

bool isFinite(const QxVec3f& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

QxQuatf normalized(const QxQuatf& q)
{
    // A zero or NaN length fails the comparison and yields the default quaternion instead of a
    // division by zero.
    const float length = q.length();
    return length > 0.0f ? QxQuatf(q.x() / length, q.y() / length, q.z() / length, q.w() / length) : QxQuatf();
}

} // namespace

bool QxSpline::isPath(const std::vector<QxVec3f>& points)
{
    if (points.size() < 2)
        return false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!isFinite(points[i]))
            return false;
        // A segment too short for its length to square into a float has no direction either.
        if (i > 0 && !((points[i] - points[i - 1]).lengthSquared() > 0.0f))
            return false;
    }
    return true;
}

QxSpline::QxSpline(const std::vector<QxVec3f>& points, float cornerRadius)
{
    assert(isPath(points));
    // With assertions compiled out, bad points end here with no knots.
    if (!isPath(points))
        return;
    const float radius = cornerRadius > 0.0f ? cornerRadius : 0.0f;
    const std::size_t n = points.size();
    // Two end knots and two for each of the n - 2 inner points: 4 points give 6 knots.
    mKnots.resize(2 * n - 2);

    QxSplineKnot& first = mKnots.front();
    first.mPosition = points[0];
    first.mTangent = (points[1] - points[0]).normalized();
    first.mLength = 0.0f;

    float travelled = 0.0f;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const QxVec3f in = points[i] - points[i - 1];
        const QxVec3f out = points[i + 1] - points[i];
        const float inLength = in.length();
        const float outLength = out.length();
        travelled += inLength;
        // Half the segment is the limit so that the knots of neighbouring corners cannot pass each
        // other: on a segment of 10 a radius of 8 becomes 5, and both knots meet in the middle.
        const float shortenIn = std::min(inLength / 2.0f, radius);
        const float shortenOut = std::min(outLength / 2.0f, radius);

        QxSplineKnot& arrive = mKnots[2 * i - 1];
        arrive.mTangent = in / inLength;
        arrive.mPosition = points[i] - arrive.mTangent * shortenIn;
        // Lengths follow the control polyline, not the rounded curve. Points (0,0,0), (10,0,0),
        // (10,10,0) with radius 2 give knots at 0, 8, 12 and 20.
        arrive.mLength = travelled - shortenIn;

        QxSplineKnot& leave = mKnots[2 * i];
        leave.mTangent = out / outLength;
        leave.mPosition = points[i] + leave.mTangent * shortenOut;
        leave.mLength = travelled + shortenOut;
    }

    QxSplineKnot& last = mKnots.back();
    last.mPosition = points[n - 1];
    last.mTangent = (points[n - 1] - points[n - 2]).normalized();
    last.mLength = travelled + (points[n - 1] - points[n - 2]).length();

    orient();
}

void QxSpline::orient()
{
    const int count = static_cast<int>(mKnots.size());
    std::vector<bool> oriented(mKnots.size(), false);

    // Whatever does not climb or fall within about 6 degrees of the vertical faces its way with +z up.
    for (int k = 0; k < count; ++k) {
        const QxVec3f& t = mKnots[k].mTangent;
        // For a unit tangent this sum is the squared sine of its angle to the vertical, and 0.1
        // squared is 0.01.
        if (t[0] * t[0] + t[1] * t[1] >= 0.01f) {
            mKnots[k].mOrientation = QxQuatf::lookRotation(t, scUnitZ);
            oriented[k] = true;
        }
    }

    // A steep side of a corner takes its up from the other side (knots 2i - 1 and 2i are the two sides of
    // the corner at point i), so that the frame keeps its side over the bend.
    for (int k = 1; k + 1 < count; ++k) {
        if (oriented[k])
            continue;
        const int partner = k % 2 == 0 ? k - 1 : k + 1;
        if (!oriented[partner])
            continue;
        const QxVec3f& own = mKnots[k].mTangent;
        const QxVec3f& other = mKnots[partner].mTangent;
        // Pitching up from level travel along +x turns the up from +z to -x, hence the minus for a
        // climb; a descent turns it to +x.
        mKnots[k].mOrientation = QxQuatf::lookRotation(own, own[2] > 0.0f ? -other : other);
        oriented[k] = true;
    }

    // Runs still without a frame take the up of the frames around them (+y for a path steep everywhere).
    int k = 0;
    while (k < count) {
        if (oriented[k]) {
            ++k;
            continue;
        }
        const int start = k;
        while (k < count && !oriented[k])
            ++k;
        const int end = k;
        // A run that touches an end of the path has one oriented neighbour at most, so it copies
        // that up; an inner run blends the ups on both sides by length.
        if (start == 0 || end == count) {
            QxVec3f up = scUnitY;
            if (start == 0 && end < count)
                up = mKnots[end].mOrientation.transformVector(scUnitY);
            else if (start > 0)
                up = mKnots[start - 1].mOrientation.transformVector(scUnitY);
            for (int f = end - 1; f >= start; --f)
                mKnots[f].mOrientation = QxQuatf::lookRotation(mKnots[f].mTangent, up);
        } else {
            const QxSplineKnot& a = mKnots[start - 1];
            const QxSplineKnot& b = mKnots[end];
            const float span = b.mLength - a.mLength;
            for (int f = start; f < end; ++f) {
                const float t = span > 0.0f ? (mKnots[f].mLength - a.mLength) / span : 0.0f;
                const QxVec3f up = a.mOrientation.slerp(t, b.mOrientation).transformVector(scUnitY);
                mKnots[f].mOrientation = QxQuatf::lookRotation(mKnots[f].mTangent, up);
            }
        }
        for (int f = start; f < end; ++f)
            oriented[f] = true;
    }
}

bool QxSpline::evaluate(float distance, QxVec3f& position, QxQuatf& orientation) const
{
    if (mKnots.empty())
        return false;
    // Negated so that a NaN distance also lands on the first knot.
    if (!(distance >= mKnots.front().mLength)) {
        position = mKnots.front().mPosition;
        orientation = mKnots.front().mOrientation;
        return true;
    }
    if (distance > mKnots.back().mLength) {
        position = mKnots.back().mPosition;
        orientation = mKnots.back().mOrientation;
        return true;
    }
    std::size_t lo = 0;
    std::size_t hi = mKnots.size() - 1;
    // Lengths 0, 8, 12, 20 and distance 10: knot 1 (8) becomes lo, knot 2 (12) becomes hi, and t
    // is (10 - 8) / 4 = 0.5.
    while (hi > lo + 1) {
        const std::size_t mid = (lo + hi) / 2;
        const float length = mKnots[mid].mLength;
        if (length == distance) {
            position = mKnots[mid].mPosition;
            orientation = mKnots[mid].mOrientation;
            return true;
        }
        if (length > distance)
            hi = mid;
        else
            lo = mid;
    }
    const QxSplineKnot& a = mKnots[lo];
    const QxSplineKnot& b = mKnots[hi];
    const float span = b.mLength - a.mLength;
    // Lengths never decrease along the knots, and the search keeps a below and b above the distance.
    const float t = span > 0.0f ? (distance - a.mLength) / span : 0.0f;
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float h00 = 1.0f - 3.0f * t2 + 2.0f * t3;
    // The tangents are unit vectors, so they are scaled by the span to suit a t that runs from 0
    // to 1. From (8,0,0) heading +x to (10,2,0) heading +y, span 4, t = 0.5 gives (9.5, 0.5, 0),
    // inside the corner at (10,0,0).
    const float h10 = (t - 2.0f * t2 + t3) * span;
    const float h01 = 3.0f * t2 - 2.0f * t3;
    const float h11 = (t3 - t2) * span;
    position = a.mPosition * h00 + a.mTangent * h10 + b.mPosition * h01 + b.mTangent * h11;
    // The frame turns with the same eased weight as the position; the clamp keeps rounding from
    // pushing slerp past either end.
    orientation = normalized(a.mOrientation.slerp(std::clamp(h01, 0.0f, 1.0f), b.mOrientation));
    return true;
}
