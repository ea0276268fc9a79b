#pragma once
#include "sdk/framework/ZQRSignal.h"

// Asks the compass data source to switch the device heading on or off: posted asynchronously by the compass
// button and by the tracking modes (on exactly in follow mode).
class ZQRCompassRequestSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRCompassRequestSignal";

    explicit ZQRCompassRequestSignal(bool enable) : ZQRSignal(mscClassName), mEnable(enable) {}

    bool getMEnable() const { return mEnable; }

private:
    bool mEnable;
};
