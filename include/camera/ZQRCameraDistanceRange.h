#pragma once
#include <memory>

// How far the camera is to stand, one of four kinds: keep the altitude range in force
// (ZQRCameraDistanceCurrentAltitudeRange), the map's own altitude range (ZQRCameraDistanceDefaultAltitudeRange),
// a range of distances to the point looked at (ZQRCameraDistanceRadiusRange) or of camera altitudes
// (ZQRCameraDistanceAltitudeRange), in metres. Only the kinds are made, through the factories here; none
// checks that the minimum is below the maximum. Immutable.
class ZQRCameraDistanceRange
{
public:
    static constexpr double mscDefaultMinRadius = 0.0;
    static constexpr double mscDefaultMaxRadius = 100.0;
    static constexpr double mscDefaultMinAltitude = 10.0;
    static constexpr double mscDefaultMaxAltitude = 100.0;

    virtual ~ZQRCameraDistanceRange() = default;

    static std::shared_ptr<const ZQRCameraDistanceRange> cameraDistanceCurrentAltitudeRange();
    static std::shared_ptr<const ZQRCameraDistanceRange> cameraDistanceDefaultAltitudeRange();
    // A NaN bound takes its default (0 and 100 m).
    static std::shared_ptr<const ZQRCameraDistanceRange> cameraDistanceRangeMinRadius(double minRadius,
                                                                                      double maxRadius);
    // A NaN bound takes its default (10 and 100 m).
    static std::shared_ptr<const ZQRCameraDistanceRange> cameraDistanceRangeMinAltitude(double minAltitude,
                                                                                        double maxAltitude);

    // The kind's own equality: a value of another kind is never equal; null never is.
    bool isEqualToCameraDistanceRange(const ZQRCameraDistanceRange* other) const { return isEqual(other); }
    virtual bool isEqual(const ZQRCameraDistanceRange* other) const = 0;
    // A new object of the same kind with the same values.
    virtual std::shared_ptr<const ZQRCameraDistanceRange> copy() const = 0;
};
