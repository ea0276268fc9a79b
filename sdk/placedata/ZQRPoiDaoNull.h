#pragma once
#include "sdk/places/ZQRPoiDao.h"

// The POI access before place data is loaded: knows no POI.
class ZQRPoiDaoNull : public ZQRPoiDao
{
public:
    std::shared_ptr<ZQRPoi> get(const std::string&) const override { return nullptr; }
    void remove(const std::string&) override {}
};
