#pragma once
#include "sdk/framework/ZQRSignal.h"

// Back to the map: a screen over it was closed, or the host asked for the map.
class ZQRMapRequestSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRMapRequestSignal";

    ZQRMapRequestSignal() : ZQRSignal(mscClassName) {}
};
