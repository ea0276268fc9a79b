#pragma once
#include <cstdint>
#include <functional>

class ZQRMapView;
class ZQRPosition;
class ZQRSceneContext;

// What a host hears of the map's scene and of taps on it. Slots as ZQRLifeCycleListener explains.
class ZQRMapListener
{
public:
    // After every explore: the focused building and floor and the view mode (ZQRViewMode: 0 global, 1 floor),
    // whether or not they changed.
    std::function<void(ZQRMapView& map, const ZQRSceneContext& scene, int64_t viewMode)> mMapSceneDidUpdate;
    // A tap on the map; the position is null where the tap hit no ground.
    std::function<void(ZQRMapView& map, const ZQRPosition* position)> mMapDidReceiveTapGesture;
};
