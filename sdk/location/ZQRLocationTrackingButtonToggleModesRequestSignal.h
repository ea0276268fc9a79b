#pragma once
#include "framework/ZQRLocationTrackingMode.h"
#include "sdk/framework/ZQRSignal.h"

#include <vector>

// The modes the tracker button cycles through, in order, at least two and each once (the tracking-mode bridge
// sanitises them); posted asynchronously by the bridge.
class ZQRLocationTrackingButtonToggleModesRequestSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRLocationTrackingButtonToggleModesRequestSignal";

    explicit ZQRLocationTrackingButtonToggleModesRequestSignal(std::vector<ZQRLocationTrackingMode> modes)
        : ZQRSignal(mscClassName), mLocationTrackingModes(std::move(modes))
    {}

    const std::vector<ZQRLocationTrackingMode>& getMLocationTrackingModes() const
    {
        return mLocationTrackingModes;
    }

private:
    std::vector<ZQRLocationTrackingMode> mLocationTrackingModes;
};
