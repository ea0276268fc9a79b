/*
 * Joins the paths of a route's segments into one line with a running distance at each point, then
 * hands out positions interpolated along it. The constructor fills mPoints and mAlong in step;
 * walk() moves mWalked on and asks at() for each position, so a call resumes where the last one
 * stopped.
 */
#include "QxRouteWalk.h"

#include "routes/ZQRRouteResult.h"
#include "routes/ZQRSegment.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double scEarthRadius = 6371000.0;
constexpr double scPi = 3.14159265358979323846;

// Metres between two nearby positions (equirectangular: exact enough within a venue).
double metresBetween(const ZQRPosition& a, const ZQRPosition& b)
{
    const double toRadians = scPi / 180.0;
    const double x = (b.getLongitude() - a.getLongitude()) * toRadians *
                     std::cos((a.getLatitude() + b.getLatitude()) * 0.5 * toRadians);
    const double y = (b.getLatitude() - a.getLatitude()) * toRadians;
    return std::hypot(x, y) * scEarthRadius;
}

} // namespace

QxRouteWalk::QxRouteWalk(const ZQRRouteResult& route)
{
    for (const ZQRSegment& segment : route.getSegments()) {
        for (const ZQRPosition& point : segment.getPath()) {
            // A point equal to the one before it adds a step of 0 and is kept, so mAlong can
            // repeat a value.
            const double step = mPoints.empty() ? 0.0 : metresBetween(mPoints.back(), point);
            mLength += step;
            mPoints.push_back(point);
            mAlong.push_back(mLength);
        }
    }
}

ZQRPosition QxRouteWalk::at(double distance) const
{
    // The first point strictly farther than `distance`, past repeated ones: with mAlong 0, 10, 10,
    // 30 and distance 15, i is 3 and t is 5 / 20 = 0.25.
    const auto next = std::upper_bound(mAlong.begin(), mAlong.end(), distance);
    if (next == mAlong.begin())
        return mPoints.front();
    if (next == mAlong.end())
        return mPoints.back();
    const size_t i = size_t(next - mAlong.begin());
    const ZQRPosition& from = mPoints[i - 1];
    const ZQRPosition& to = mPoints[i];
    const double span = mAlong[i] - mAlong[i - 1];
    const double t = span > 0.0 ? (distance - mAlong[i - 1]) / span : 1.0;
    // A point between two floors is on the floor it is closer to.
    return ZQRPosition(from.getLatitude() + t * (to.getLatitude() - from.getLatitude()),
                       from.getLongitude() + t * (to.getLongitude() - from.getLongitude()),
                       from.getAltitude() + t * (to.getAltitude() - from.getAltitude()),
                       t < 0.5 ? from.getScene() : to.getScene());
}

std::vector<ZQRPosition> QxRouteWalk::walk(double metres, double spacing)
{
    std::vector<ZQRPosition> fixes;
    // The negated comparisons refuse NaN too.
    if (mPoints.empty() || !(metres > 0.0) || !(spacing > 0.0) || mWalked >= mLength)
        return fixes;
    const double end = std::min(mLength, mWalked + metres);
    while (mWalked < end) {
        // Clamping lands exactly on `end`: 10 metres at spacing 4 from the start give 4, 8 and 10.
        mWalked = std::min(end, mWalked + spacing);
        fixes.push_back(at(mWalked));
    }
    return fixes;
}
