#pragma once

#include "framework/ZQRPosition.h"

#include <vector>

class ZQRRouteResult;

// A walk along a shown route, as the session's `walk` step feeds it: the route's segments' paths joined into
// one line, and how far along it the walker has come. Distances are metres over the ground (floor changes
// count as the distance their points lie apart on the map); each point keeps the scene of its floor.
class QxRouteWalk
{
public:
    QxRouteWalk() = default;
    explicit QxRouteWalk(const ZQRRouteResult& route);

    // The positions `spacing` metres apart on the way `metres` further on, the last where the walk stops
    // (never past the route's end); none once at the end.
    std::vector<ZQRPosition> walk(double metres, double spacing);

    double getWalked() const { return mWalked; }
    double getLength() const { return mLength; }

private:
    // The position `distance` metres along the line.
    ZQRPosition at(double distance) const;

    std::vector<ZQRPosition> mPoints;
    // Metres from the first point to each point.
    std::vector<double> mAlong;
    double mLength = 0.0;
    double mWalked = 0.0;
};
