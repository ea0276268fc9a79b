#pragma once

namespace QxEngine {
struct QxIViewPoint;
}

// An engine viewpoint in the camera manager's terms: degrees of latitude and longitude (WGS84), altitude in
// metres, heading and pitch in degrees. A plain value, not copied: shared as it is.
class ZQRCameraViewpoint
{
public:
    // From a viewpoint whose position is geographic: latitude = y, longitude = x, altitude = z.
    explicit ZQRCameraViewpoint(const QxEngine::QxIViewPoint& viewPoint);

    // The engine viewpoint back: x = longitude, y = latitude, z = altitude, without a reference system
    // (which stands for the geographic one).
    QxEngine::QxIViewPoint viewPoint() const;
    // All five numbers within kDoublePrecision; false for null.
    bool isEqual(const ZQRCameraViewpoint* other) const;

    double mLatitude;
    double mLongitude;
    double mAltitude;
    double mHeading;
    double mPitch;
};
