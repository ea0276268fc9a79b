#pragma once
#include "camera/ZQRCameraDistanceRange.h"

// Camera altitudes, in metres; NaN bounds take 10 and 100. Equal to another of this kind when both bounds are
// within kDoublePrecision.
class ZQRCameraDistanceAltitudeRange : public ZQRCameraDistanceRange
{
public:
    ZQRCameraDistanceAltitudeRange(double minAltitude, double maxAltitude);

    double getMinAltitude() const { return mMinAltitude; }
    double getMaxAltitude() const { return mMaxAltitude; }

    bool isEqual(const ZQRCameraDistanceRange* other) const override;
    std::shared_ptr<const ZQRCameraDistanceRange> copy() const override;

private:
    double mMinAltitude;
    double mMaxAltitude;
};
