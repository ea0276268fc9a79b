/*
 * Answers POI requests from the inner store and, where that has none, makes one for a floor out of
 * its building's POI.
 */
#include "sdk/placedata/ZQRPoiDaoFloorDecorator.h"

#include "sdk/places/ZQRBuilding.h"
#include "sdk/places/ZQRFloor.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRVenueLayout.h"

ZQRPoiDaoFloorDecorator::ZQRPoiDaoFloorDecorator(std::shared_ptr<ZQRPoiDao> inner,
                                                 std::weak_ptr<ZQRVenueLayout> venueLayout)
    : mInner(std::move(inner)), mVenueLayout(std::move(venueLayout))
{}

std::shared_ptr<ZQRPoi> ZQRPoiDaoFloorDecorator::get(const std::string& placeId) const
{
    if (mInner)
        if (std::shared_ptr<ZQRPoi> poi = mInner->get(placeId))
            return poi;
    // Floor POIs already made are found before the venue layout is consulted, so they still answer
    // after the layout has gone.
    if (const auto it = mPOIs.find(placeId); it != mPOIs.end())
        return it->second;
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    if (!venueLayout || !mInner)
        return nullptr;
    const std::shared_ptr<ZQRBuilding> building = venueLayout->getBuildingForFloorId(placeId);
    if (!building)
        return nullptr;
    const std::shared_ptr<ZQRPoi> buildingPoi = mInner->get(building->getMId());
    const std::shared_ptr<ZQRFloor> floor = building->getFloorWithId(placeId);
    if (!buildingPoi || !floor)
        return nullptr;
    // The POI is copied because the inner store may hand out the same object again; setting the
    // layer on it directly would move the building's POI too.
    auto poi = std::make_shared<ZQRPoi>(*buildingPoi);
    // A floor without a layer keeps the building's.
    if (floor->getMLayer())
        poi->setLayerName(*floor->getMLayer());
    mPOIs.emplace(placeId, poi);
    return poi;
}

void ZQRPoiDaoFloorDecorator::remove(const std::string& placeId)
{
    if (mInner)
        mInner->remove(placeId);
    mPOIs.erase(placeId);
}
