#pragma once
#include "sdk/framework/ZQRSignal.h"

// The device's compass heading, from the compass data source, posted coalesced (a burst of headings before the
// main loop idles gives one delivery).
class ZQRCompassDataSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRCompassDataSignal";

    // Degrees clockwise from north, the platform's true or magnetic heading.
    explicit ZQRCompassDataSignal(double direction) : ZQRSignal(mscClassName), mDirection(direction) {}

    double getMDirection() const { return mDirection; }

private:
    double mDirection;
};
