#pragma once
#include "sdk/framework/ZQRSignal.h"

// The host has had its turn at the places (answer to ZQRMapReadyForPlaceUpdateSignal): place data may be
// completed.
class ZQRMapReadyForPlaceUpdateReplySignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRMapReadyForPlaceUpdateReplySignal";

    ZQRMapReadyForPlaceUpdateReplySignal() : ZQRSignal(mscClassName) {}
};
