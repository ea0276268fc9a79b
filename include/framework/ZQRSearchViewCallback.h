#pragma once
#include <functional>
#include <string>

class ZQRMapView;

// What a host hears of the search it opened with showSearchViewWithTitle: the place the user chose, or the
// cancel (the user went back). Slots as ZQRLifeCycleListener explains; at most one of them is called, once,
// after the map has been asked for again. The map view keeps the callback without owning it.
class ZQRSearchViewCallback
{
public:
    std::function<void(ZQRMapView& map, const std::string& placeID)> mSearchViewDidSelectPlaceID;
    std::function<void(ZQRMapView& map)> mSearchViewDidCancel;
};
