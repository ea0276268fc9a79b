#pragma once
#include <cstdint>
#include <functional>

class ZQRMapView;

// What a host hears of changes of the location tracking mode (0 none, 1 custom, 2 follow). Slots as
// ZQRLifeCycleListener explains.
class ZQRLocationTrackingModeListener
{
public:
    std::function<void(ZQRMapView& map, int64_t mode)> mMapDidUpdateLocationTrackingMode;
};
