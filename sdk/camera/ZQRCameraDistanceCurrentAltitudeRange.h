#pragma once
#include "camera/ZQRCameraDistanceRange.h"

// Keep the altitude range in force. Every object of this kind equals every other.
class ZQRCameraDistanceCurrentAltitudeRange : public ZQRCameraDistanceRange
{
public:
    bool isEqual(const ZQRCameraDistanceRange* other) const override
    {
        return dynamic_cast<const ZQRCameraDistanceCurrentAltitudeRange*>(other) != nullptr;
    }
    std::shared_ptr<const ZQRCameraDistanceRange> copy() const override
    {
        return std::make_shared<const ZQRCameraDistanceCurrentAltitudeRange>();
    }
};
