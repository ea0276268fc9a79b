#pragma once
#include "camera/ZQRCameraHeading.h"

// Keep the camera's heading. Every object of this kind equals every other.
class ZQRCameraHeadingCurrent : public ZQRCameraHeading
{
public:
    bool isEqual(const ZQRCameraHeading* other) const override
    {
        return dynamic_cast<const ZQRCameraHeadingCurrent*>(other) != nullptr;
    }
    std::shared_ptr<const ZQRCameraHeading> copy() const override
    {
        return std::make_shared<const ZQRCameraHeadingCurrent>();
    }
};
