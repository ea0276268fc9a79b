#pragma once
#include <functional>
#include <string>

class ZQRMapView;
class ZQRPosition;

// What a host hears when the user picks a building. Slots as ZQRLifeCycleListener explains.
class ZQRBuildingListener
{
public:
    std::function<void(ZQRMapView& map, const std::string& buildingID, const ZQRPosition* position)>
        mMapDidSelectBuilding;
};
