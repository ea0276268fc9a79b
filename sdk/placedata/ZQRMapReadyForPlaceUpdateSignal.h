#pragma once
#include "sdk/framework/ZQRSignal.h"

// The map's raw place data is read: the host may adjust places now, before place data is completed.
class ZQRMapReadyForPlaceUpdateSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRMapReadyForPlaceUpdateSignal";

    ZQRMapReadyForPlaceUpdateSignal() : ZQRSignal(mscClassName) {}
};
