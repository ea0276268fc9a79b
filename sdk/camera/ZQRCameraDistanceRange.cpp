/*
 * Builds the kinds of distance range behind their base class, so a caller picks one by function
 * and needs none of the concrete headers. The result is a new shared object that callers can only
 * read.
 */
#include "camera/ZQRCameraDistanceRange.h"

#include "sdk/camera/ZQRCameraDistanceAltitudeRange.h"
#include "sdk/camera/ZQRCameraDistanceCurrentAltitudeRange.h"
#include "sdk/camera/ZQRCameraDistanceDefaultAltitudeRange.h"
#include "sdk/camera/ZQRCameraDistanceRadiusRange.h"

std::shared_ptr<const ZQRCameraDistanceRange> ZQRCameraDistanceRange::cameraDistanceCurrentAltitudeRange()
{
    return std::make_shared<const ZQRCameraDistanceCurrentAltitudeRange>();
}

std::shared_ptr<const ZQRCameraDistanceRange> ZQRCameraDistanceRange::cameraDistanceDefaultAltitudeRange()
{
    return std::make_shared<const ZQRCameraDistanceDefaultAltitudeRange>();
}

std::shared_ptr<const ZQRCameraDistanceRange>
ZQRCameraDistanceRange::cameraDistanceRangeMinRadius(double minRadius, double maxRadius)
{
    // NaN is let through: the radius range's constructor puts its default in place.
    return std::make_shared<const ZQRCameraDistanceRadiusRange>(minRadius, maxRadius);
}

std::shared_ptr<const ZQRCameraDistanceRange>
ZQRCameraDistanceRange::cameraDistanceRangeMinAltitude(double minAltitude, double maxAltitude)
{
    // ZQRCameraUpdate also comes here, possibly with one NaN bound.
    return std::make_shared<const ZQRCameraDistanceAltitudeRange>(minAltitude, maxAltitude);
}
