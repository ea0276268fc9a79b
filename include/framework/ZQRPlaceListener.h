#pragma once
#include <functional>
#include <string>

class ZQRMapView;
class ZQRPosition;

// What a host hears when the user picks a place. Slots as ZQRLifeCycleListener explains.
class ZQRPlaceListener
{
public:
    // Answers whether the host consumed the selection (true: the SDK opens no place information).
    std::function<bool(ZQRMapView& map, const std::string& placeID, const ZQRPosition* position)>
        mMapDidSelectPlace;
};
