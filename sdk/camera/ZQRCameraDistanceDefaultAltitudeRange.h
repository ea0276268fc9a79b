#pragma once
#include "camera/ZQRCameraDistanceRange.h"

// Use the map's own altitude range. Every object of this kind equals every other.
class ZQRCameraDistanceDefaultAltitudeRange : public ZQRCameraDistanceRange
{
public:
    bool isEqual(const ZQRCameraDistanceRange* other) const override
    {
        return dynamic_cast<const ZQRCameraDistanceDefaultAltitudeRange*>(other) != nullptr;
    }
    std::shared_ptr<const ZQRCameraDistanceRange> copy() const override
    {
        return std::make_shared<const ZQRCameraDistanceDefaultAltitudeRange>();
    }
};
