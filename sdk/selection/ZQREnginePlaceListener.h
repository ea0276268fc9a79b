#pragma once
#include "map/QxIPlaceListener.h"

#include <memory>

class ZQRMapView;
class ZQRPoiDao;
class ZQRPositionUtils;
class ZQRVenueLayout;

// The map module's place listener: turns a place the engine picked into ZQRDidSelectBuildingSignal (the
// place is a building of the venue) or ZQRDidSelectPlaceSignal, posted asynchronously with the map view as
// sender, the position converted into the public one on the place's layer. A pick of an identifier without a
// POI, or whose position does not convert, posts nothing.
//
// (The host's listener of picked places is ZQRPlaceListener; this is the engine's side.) Holds the venue
// layout, the POI access, the map view and the position utilities weakly: the map module keeps the listener
// as long as it likes, and once the POI access or the map view is gone a pick posts nothing. Main thread,
// where the map module calls it.
class ZQREnginePlaceListener : public QxMapModule::QxIPlaceListener
{
public:
    ZQREnginePlaceListener(std::weak_ptr<ZQRVenueLayout> venueLayout, std::weak_ptr<ZQRPoiDao> poiDao,
                           std::weak_ptr<ZQRMapView> mapView, std::weak_ptr<ZQRPositionUtils> positionUtils);

    void notifyPlaceSelected(QxApplication::QxIApplication& application, const std::string& placeID,
                             const QxEngine::QxPosition& position) override;
    void notifyMapDatabaseLoaded(QxApplication::QxIApplication& application) override;

private:
    std::weak_ptr<ZQRVenueLayout> mVenueLayout;
    std::weak_ptr<ZQRPoiDao> mPoiDao;
    std::weak_ptr<ZQRMapView> mMapView;
    std::weak_ptr<ZQRPositionUtils> mPositionUtils;
};
