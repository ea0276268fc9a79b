#include "sdk/places/ZQRPlaceDataSource.h"

#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateClass.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/places/ZQRCategoryDaoNull.h"
#include "sdk/places/ZQRMapReadyForPlaceUpdateReplySignal.h"
#include "sdk/places/ZQRMapReadyForPlaceUpdateSignal.h"
#include "sdk/places/ZQRPlaceDaoNull.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRPoiDaoNull.h"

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
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRMapReadyForPlaceUpdateSignal>(),
                                                               mapView);
}

void ZQRPlaceDataSource::handleMapReadyForPlaceUpdateReply(const ZQRMapReadyForPlaceUpdateReplySignal&)
{
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRPlaceDataLoadedSignal>(mPlaceDao, mCategoryDao, mPoiDao), mapView);
}
