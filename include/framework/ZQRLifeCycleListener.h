#pragma once
#include <functional>
#include <memory>
#include <string>

class ZQRMapView;
class ZQRRouteResult;

// What a host hears of a map view's loading and of the screens it shows.
//
// Host listeners (this one and ZQRMapListener, ZQRPlaceListener, ZQRBuildingListener, ZQRCameraListener,
// ZQRLocationTrackingModeListener) are objects of slots: every operation is optional, and the host fills
// only the slots of the reports it wants; an empty slot is an operation the listener does not have, and the
// SDK then behaves as for a listener without it. The map view keeps a listener without owning it (the host
// keeps it alive; a listener that goes away is forgotten without notice), and calls its slots on the main
// thread with the map view first.
class ZQRLifeCycleListener
{
public:
    using MapCall = std::function<void(ZQRMapView& map)>;

    // The map's place data is read: the host may change places now, before it is completed.
    MapCall mMapReadyForPlaceUpdate;
    // Right after mMapReadyForPlaceUpdate: the engine is up.
    MapCall mMapDidInitializeEngine;
    // The map is loaded (its first dataset is being selected).
    MapCall mMapDidLoad;
    // The map is shown and the user may use it; again each time the map screen is entered.
    MapCall mMapDidGainFocus;
    // The place information screen shows the place of that id ("" when none was named).
    std::function<void(ZQRMapView& map, const std::string& placeID)> mMapDidDisplayPlaceInfo;
    MapCall mMapDidDisplaySearch;
    MapCall mMapDidDisplayRouteSetup;
    // The route screen shows that route (null when no route was requested).
    std::function<void(ZQRMapView& map, const std::shared_ptr<const ZQRRouteResult>& route)> mMapDidDisplayRoute;
};
