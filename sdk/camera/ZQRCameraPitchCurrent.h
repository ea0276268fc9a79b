#pragma once
#include "camera/ZQRCameraPitch.h"

// Keep the camera's pitch. Every object of this kind equals every other.
class ZQRCameraPitchCurrent : public ZQRCameraPitch
{
public:
    bool isEqual(const ZQRCameraPitch* other) const override
    {
        return dynamic_cast<const ZQRCameraPitchCurrent*>(other) != nullptr;
    }
};
