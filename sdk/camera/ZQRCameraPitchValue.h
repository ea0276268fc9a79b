#pragma once
#include "camera/ZQRCameraPitch.h"

// A pitch in degrees, negative looking down: a NaN becomes mscDefaultPitch, then the value is clamped to
// [mscMinPitch, mscMaxPitch]. Equal to another of this kind within kDoublePrecision.
class ZQRCameraPitchValue : public ZQRCameraPitch
{
public:
    explicit ZQRCameraPitchValue(double pitch);

    double getPitch() const { return mPitch; }

    bool isEqual(const ZQRCameraPitch* other) const override;

private:
    double mPitch;
};
