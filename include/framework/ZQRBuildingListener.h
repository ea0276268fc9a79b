#pragma once
#include <functional>
#include <string>

class ZQRMapView;
class ZQRPosition;

// What a host hears when the user picks a building. Slots as ZQRLifeCycleListener explains.
class ZQRBuildingListener
{
public:
    // Answers whether the host consumed the selection (true: the SDK does not explore the building).
    std::function<bool(ZQRMapView& map, const std::string& buildingID, const ZQRPosition* position)>
        mMapDidSelectBuilding;
};
