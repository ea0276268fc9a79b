/*
 * Builds the concrete camera distance ranges and returns each as a shared pointer to the const
 * base type, so callers depend on the base alone and cannot alter a range through that pointer.
 * The two factories without arguments default-construct their range; the other two forward their
 * bounds, minimum first, without comparing them.
 */
#include "camera/ZQRCameraDistanceRange.h"

#include "camera/ZQRCameraDistanceAltitudeRange.h"
#include "camera/ZQRCameraDistanceCurrentAltitudeRange.h"
#include "camera/ZQRCameraDistanceDefaultAltitudeRange.h"
#include "camera/ZQRCameraDistanceRadiusRange.h"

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
    return std::make_shared<const ZQRCameraDistanceRadiusRange>(minRadius, maxRadius);
}

std::shared_ptr<const ZQRCameraDistanceRange>
ZQRCameraDistanceRange::cameraDistanceRangeMinAltitude(double minAltitude, double maxAltitude)
{
    return std::make_shared<const ZQRCameraDistanceAltitudeRange>(minAltitude, maxAltitude);
}
