#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <memory>

class ZQRCategoryDao;
class ZQRPlaceDao;
class ZQRPoiDao;

// The place data of the loaded map is in its stores: the place, category and POI access that every component
// needing places reads from. Ends the state loadPlaceData. Posted by the place data source, which owns the
// stores; a component that keeps them beyond the handler keeps them weakly.
class ZQRPlaceDataLoadedSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRPlaceDataLoadedSignal";

    ZQRPlaceDataLoadedSignal(std::shared_ptr<ZQRPlaceDao> placeDao, std::shared_ptr<ZQRCategoryDao> categoryDao,
                             std::shared_ptr<ZQRPoiDao> poiDao)
        : ZQRSignal(mscClassName), mPlaceDao(std::move(placeDao)), mCategoryDao(std::move(categoryDao)),
          mPoiDao(std::move(poiDao))
    {}

    const std::shared_ptr<ZQRPlaceDao>& getMPlaceDao() const { return mPlaceDao; }
    const std::shared_ptr<ZQRCategoryDao>& getMCategoryDao() const { return mCategoryDao; }
    const std::shared_ptr<ZQRPoiDao>& getMPoiDao() const { return mPoiDao; }

private:
    std::shared_ptr<ZQRPlaceDao> mPlaceDao;
    std::shared_ptr<ZQRCategoryDao> mCategoryDao;
    std::shared_ptr<ZQRPoiDao> mPoiDao;
};
