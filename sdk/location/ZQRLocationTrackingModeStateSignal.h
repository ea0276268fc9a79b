#pragma once
#include "framework/ZQRLocationTrackingMode.h"
#include "sdk/framework/ZQRSignal.h"

// The tracking mode changed to this one: posted asynchronously by the tracking-mode bridge, once per change.
class ZQRLocationTrackingModeStateSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRLocationTrackingModeStateSignal";

    explicit ZQRLocationTrackingModeStateSignal(ZQRLocationTrackingMode mode)
        : ZQRSignal(mscClassName), mLocationTrackingMode(mode)
    {}

    ZQRLocationTrackingMode getMLocationTrackingMode() const { return mLocationTrackingMode; }

private:
    ZQRLocationTrackingMode mLocationTrackingMode;
};
