#pragma once
#include "routes/ZQRRouteRequest.h"
#include "routes/ZQRSegment.h"

#include <vector>

// A computed route as the host receives it: the destinations actually routed, in visiting order (those of
// the request that could be routed), the total duration (seconds) and length (metres), and one segment per
// navigation instruction, in order. A value fixed at creation; copies are independent.
//
// Equality (isEqualToRouteResult): durations and lengths each within 0.0001 and equal destination lists;
// the segments are not compared.
class ZQRRouteResult
{
public:
    ZQRRouteResult(std::vector<ZQRRouteRequest::Stop> destinations, double duration, double length,
                   std::vector<ZQRSegment> segments = {});

    const std::vector<ZQRRouteRequest::Stop>& getDestinations() const { return mDestinations; }
    double getDuration() const { return mDuration; }
    double getLength() const { return mLength; }
    const std::vector<ZQRSegment>& getSegments() const { return mSegments; }

    bool isEqualToRouteResult(const ZQRRouteResult& other) const;
    bool operator==(const ZQRRouteResult& other) const { return isEqualToRouteResult(other); }

private:
    std::vector<ZQRRouteRequest::Stop> mDestinations;
    double mDuration;
    double mLength;
    std::vector<ZQRSegment> mSegments;
};
