/*
 * Translates an engine pick into an SDK signal. The identifier is looked up as a POI, the POI's
 * layer name steers the conversion of the position, and the venue layout decides which of the two
 * signals goes out. The references are locked afresh for each pick, so the outcome depends on what
 * is alive at that moment.
 */
#include "sdk/selection/ZQREnginePlaceListener.h"

#include "foundation/QxPosition.h"
#include "framework/ZQRMapView.h"
#include "framework/ZQRPosition.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/places/ZQRBuilding.h"
#include "sdk/places/ZQRDidSelectBuildingSignal.h"
#include "sdk/places/ZQRDidSelectPlaceSignal.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRPoiDao.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/positions/ZQRPositionUtils.h"

ZQREnginePlaceListener::ZQREnginePlaceListener(std::weak_ptr<ZQRVenueLayout> venueLayout,
                                               std::weak_ptr<ZQRPoiDao> poiDao, std::weak_ptr<ZQRMapView> mapView,
                                               std::weak_ptr<ZQRPositionUtils> positionUtils)
    : mVenueLayout(std::move(venueLayout)), mPoiDao(std::move(poiDao)), mMapView(std::move(mapView)),
      mPositionUtils(std::move(positionUtils))
{}

void ZQREnginePlaceListener::notifyPlaceSelected(QxApplication::QxIApplication&, const std::string& placeID,
                                                 const QxEngine::QxPosition& position)
{
    const std::shared_ptr<ZQRPoiDao> poiDao = mPoiDao.lock();
    const std::shared_ptr<ZQRPoi> poi = poiDao ? poiDao->get(placeID) : nullptr;
    if (!poi)
        return;
    // The POI has to be found first, because its layer name is an argument of the conversion.
    const std::shared_ptr<ZQRPositionUtils> positionUtils = mPositionUtils.lock();
    ZQRPosition converted(0.0, 0.0, 0.0);
    if (!positionUtils || !positionUtils->convertQxPosition(position, poi->getLayerName(), converted))
        return;
    // The lock lasts until the end of the method, so the raw pointer given as sender is valid
    // while the signal is posted.
    const std::shared_ptr<ZQRMapView> mapView = mMapView.lock();
    if (!mapView)
        return;
    // A missing venue layout does not stop the pick: even a building is then announced with
    // ZQRDidSelectPlaceSignal.
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    if (venueLayout && venueLayout->getBuildingWithId(placeID))
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRDidSelectBuildingSignal>(placeID, converted), mapView.get());
    else
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRDidSelectPlaceSignal>(placeID, converted), mapView.get());
}

void ZQREnginePlaceListener::notifyMapDatabaseLoaded(QxApplication::QxIApplication&) {}
