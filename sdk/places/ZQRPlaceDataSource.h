#pragma once
#include "sdk/framework/ZQRComponent.h"

#include <memory>

class ZQRCategoryDao;
class ZQRComponentRegistry;
class ZQRMapReadyForPlaceUpdateReplySignal;
class ZQRPlaceDao;
class ZQRPoiDao;
class ZQRStateSignal;

// Owns the place data of a loaded map: the place, category and POI stores. Until place data exists the
// stores are the null ones, which know nothing.
//
// Loading: entering loadPlaceData (state 3) posts ZQRMapReadyForPlaceUpdateSignal, which gives the host its
// turn at the places; the reply (ZQRMapReadyForPlaceUpdateReplySignal, from the life-cycle mediator) has the
// stores announced with ZQRPlaceDataLoadedSignal, which ends the state. Each entry into state 3 runs the
// exchange again. Signals are posted asynchronously with the map view as sender. Main thread.
class ZQRPlaceDataSource : public ZQRComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRPlaceDataSource";

    // Calls load().
    ZQRPlaceDataSource(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // Installs the null stores.
    void load();

    void handleState(const ZQRStateSignal& signal);
    void handleMapReadyForPlaceUpdateReply(const ZQRMapReadyForPlaceUpdateReplySignal& signal);

    const std::shared_ptr<ZQRPlaceDao>& getMPlaceDao() const { return mPlaceDao; }
    const std::shared_ptr<ZQRCategoryDao>& getMCategoryDao() const { return mCategoryDao; }
    const std::shared_ptr<ZQRPoiDao>& getMPoiDao() const { return mPoiDao; }

private:
    std::shared_ptr<ZQRPlaceDao> mPlaceDao;
    std::shared_ptr<ZQRCategoryDao> mCategoryDao;
    std::shared_ptr<ZQRPoiDao> mPoiDao;
};
