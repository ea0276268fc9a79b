/*
 * Looks up POIs by place ID, first among those already kept and then in the map module.
 */
#include "sdk/placedata/ZQRPoiDaoCore.h"

#include "map/QxIMapModule.h"
#include "map/QxPOIDescriptor.h"
#include "sdk/places/ZQRPoi.h"

std::shared_ptr<ZQRPoi> ZQRPoiDaoCore::get(const std::string& placeId) const
{
    if (const auto it = mPOIs.find(placeId); it != mPOIs.end())
        return it->second;
    if (!mQxMapModule)
        return nullptr;
    QxMapModule::QxPOIDescriptor descriptor;
    if (!mQxMapModule->getPOIDescriptor(placeId, descriptor))
        return nullptr;
    auto poi = std::make_shared<ZQRPoi>(std::move(descriptor));
    mPOIs.emplace(placeId, poi);
    return poi;
}

void ZQRPoiDaoCore::remove(const std::string& placeId)
{
    // Drops only the kept POI; the next get for this ID asks the module again.
    mPOIs.erase(placeId);
}
