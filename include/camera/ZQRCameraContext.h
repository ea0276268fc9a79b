#pragma once
#include "framework/ZQRLatLng.h"

#include <string>

// Where the camera is for a drawn frame: the point it looks at, its altitude and its distance to that point
// (metres), its pitch and its bearing (degrees). Immutable and not copied: shared as it is
// (std::shared_ptr<const ZQRCameraContext>).
class ZQRCameraContext
{
public:
    ZQRCameraContext(const ZQRLatLng& target, double altitude, double radius, double pitch, double bearing);

    const ZQRLatLng& getTarget() const { return mTarget; }
    double getAltitude() const { return mAltitude; }
    double getRadius() const { return mRadius; }
    double getPitch() const { return mPitch; }
    double getBearing() const { return mBearing; }

    // False for null; true for the same object; else targets equal (ZQRLatLng's equality) and altitude,
    // bearing, pitch and radius each within kDoublePrecision. A NaN equals nothing.
    bool isEqual(const ZQRCameraContext* other) const;
    // "{target=<target description>, alt=<altitude>, radius=<radius>, pitch=<pitch>, bearing=<bearing>}".
    std::string description() const;

private:
    ZQRLatLng mTarget;
    double mAltitude;
    double mRadius;
    double mPitch;
    double mBearing;
};
