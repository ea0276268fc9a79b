#pragma once
#include "camera/ZQRCameraHeading.h"

// A heading in degrees, clockwise from north; a NaN becomes 0. Equal to another of this kind within
// kDoublePrecision.
class ZQRCameraHeadingValue : public ZQRCameraHeading
{
public:
    explicit ZQRCameraHeadingValue(float heading);

    float getHeading() const { return mHeading; }

    bool isEqual(const ZQRCameraHeading* other) const override;
    std::shared_ptr<const ZQRCameraHeading> copy() const override;

private:
    float mHeading;
};
