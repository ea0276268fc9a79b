#pragma once
#include "sdk/framework/ZQRSignal.h"

// The drawing surface has its final field of view: camera set-ups that depend on it may run.
class ZQRSurfaceStableSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRSurfaceStableSignal";

    ZQRSurfaceStableSignal() : ZQRSignal(mscClassName) {}
};
