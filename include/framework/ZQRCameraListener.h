#pragma once
#include <functional>

class ZQRMapView;

// What a host hears of camera moves. Slots as ZQRLifeCycleListener explains.
class ZQRCameraListener
{
public:
    std::function<void(ZQRMapView& map)> mMapCameraDidMove;
};
