/*
 * Runs the place data step as an exchange of signals. On entering the load state it asks whether
 * the map is ready for a place update, and only the reply makes it announce the data. Every
 * message is asynchronous and goes through the map view. The data access objects are created at
 * construction, so they exist before either handler can run.
 */
#include "places/ZQRPlaceDataSource.h"

#include "framework/ZQRComponentRegistry.h"
#include "framework/ZQRMapReadyForPlaceUpdateReplySignal.h"
#include "framework/ZQRMapReadyForPlaceUpdateSignal.h"
#include "framework/ZQRNotificationCenter.h"
#include "framework/ZQRStateClass.h"
#include "framework/ZQRStateSignal.h"
#include "places/ZQRCategoryDaoNull.h"
#include "places/ZQRPlaceDaoNull.h"
#include "places/ZQRPlaceDataLoadedSignal.h"
#include "places/ZQRPoiDaoNull.h"

ZQRPlaceDataSource::ZQRPlaceDataSource(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    load();
}

void ZQRPlaceDataSource::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRPlaceDataSource>()
        .handles(&ZQRPlaceDataSource::handleState)
        .handles(&ZQRPlaceDataSource::handleMapReadyForPlaceUpdateReply);
}

// Installs the null variants of the three access objects. The loaded signal is given these same
// shared instances each time, not new ones.
void ZQRPlaceDataSource::load()
{
    mPlaceDao = std::make_shared<ZQRPlaceDaoNull>();
    mCategoryDao = std::make_shared<ZQRCategoryDaoNull>();
    mPoiDao = std::make_shared<ZQRPoiDaoNull>();
}

void ZQRPlaceDataSource::handleState(const ZQRStateSignal& signal)
{
    if (signal.getNewState() != ZQRStateClass::eLoadPlaceData)
        return;
    // Only the question is posted here. Announcing the data at this point would skip the wait for
    // the map's reply.
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRMapReadyForPlaceUpdateSignal>(),
                                                               mapView);
}

// Does not check the current state: each reply that arrives leads to one loaded signal, provided
// there is a map view.
void ZQRPlaceDataSource::handleMapReadyForPlaceUpdateReply(const ZQRMapReadyForPlaceUpdateReplySignal&)
{
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRPlaceDataLoadedSignal>(mPlaceDao, mCategoryDao, mPoiDao), mapView);
}
