#pragma once
#include "sdk/framework/ZQRSignal.h"

// Whether the device heading is on, posted asynchronously by the compass data source whenever that changes;
// the compass button and the location overlay follow it.
class ZQRCompassStateSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRCompassStateSignal";

    explicit ZQRCompassStateSignal(bool enabled) : ZQRSignal(mscClassName), mEnabled(enabled) {}

    bool getMEnabled() const { return mEnabled; }

private:
    bool mEnabled;
};
