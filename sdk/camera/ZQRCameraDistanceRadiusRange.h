#pragma once
#include "camera/ZQRCameraDistanceRange.h"

// Distances from the camera to the point it looks at, in metres; NaN bounds take 0 and 100. Equal to another of
// this kind when both bounds are within kDoublePrecision.
class ZQRCameraDistanceRadiusRange : public ZQRCameraDistanceRange
{
public:
    ZQRCameraDistanceRadiusRange(double minRadius, double maxRadius);

    double getMinRadius() const { return mMinRadius; }
    double getMaxRadius() const { return mMaxRadius; }

    bool isEqual(const ZQRCameraDistanceRange* other) const override;
    std::shared_ptr<const ZQRCameraDistanceRange> copy() const override;

private:
    double mMinRadius;
    double mMaxRadius;
};
