#pragma once
#include "framework/ZQRLocationTrackingMode.h"
#include "sdk/framework/ZQRSignal.h"

// Asks the tracking-mode bridge for a mode; only the bridge acts on it, and a request for the mode in force
// changes nothing. Posted by the bridge for the host, by the tracker button, and (with mode none) by the views
// that move the camera themselves, just before they do.
class ZQRLocationTrackingModeRequestSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRLocationTrackingModeRequestSignal";

    explicit ZQRLocationTrackingModeRequestSignal(ZQRLocationTrackingMode mode)
        : ZQRSignal(mscClassName), mLocationTrackingMode(mode)
    {}

    ZQRLocationTrackingMode getMLocationTrackingMode() const { return mLocationTrackingMode; }

private:
    ZQRLocationTrackingMode mLocationTrackingMode;
};
