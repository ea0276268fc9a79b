#pragma once
#include "camera/ZQRCameraPitch.h"

// Use the explore pitch of the parameters. Every object of this kind equals every other.
class ZQRCameraPitchDefault : public ZQRCameraPitch
{
public:
    bool isEqual(const ZQRCameraPitch* other) const override
    {
        return dynamic_cast<const ZQRCameraPitchDefault*>(other) != nullptr;
    }
};
