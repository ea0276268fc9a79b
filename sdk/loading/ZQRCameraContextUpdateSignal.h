#pragma once
#include "sdk/framework/ZQRSignal.h"

// The camera moved: its context changed after a frame.
class ZQRCameraContextUpdateSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRCameraContextUpdateSignal";

    ZQRCameraContextUpdateSignal() : ZQRSignal(mscClassName) {}
};
