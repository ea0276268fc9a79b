/*
 * Filters the venue's buildings once, in the constructor, into a list of pared-down copies that
 * index lookups then read without going back to the venue.
 */
#include "sdk/selector/ZQRSelectorViewVenueLayout.h"

#include "sdk/places/ZQRBuilding.h"
#include "sdk/places/ZQRFloor.h"
#include "sdk/places/ZQRVenueLayout.h"

ZQRSelectorViewVenueLayout::ZQRSelectorViewVenueLayout(const std::shared_ptr<ZQRVenueLayout>& venueLayout)
    : mVenueLayout(venueLayout)
{
    createBuildingObjects();
}

std::shared_ptr<ZQRBuilding> ZQRSelectorViewVenueLayout::getBuildingAtIndex(int64_t index) const
{
    if (index < 0 || index >= buildingCount())
        return nullptr;
    return mBuildingInfo[static_cast<size_t>(index)];
}

std::vector<std::shared_ptr<ZQRFloor>>
ZQRSelectorViewVenueLayout::createFloorInfo(const ZQRBuilding& building) const
{
    std::vector<std::shared_ptr<ZQRFloor>> floors;
    for (const std::shared_ptr<ZQRFloor>& floor : building.getMFloors())
        if (floor && !floor->getMName().empty())
            floors.push_back(floor);
    return floors;
}

void ZQRSelectorViewVenueLayout::createBuildingObjects()
{
    mBuildingInfo.clear();
    // An expired layout leaves the list empty, so buildingCount() is 0 and every index gives null.
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    if (!venueLayout)
        return;
    for (const std::shared_ptr<ZQRBuilding>& building : venueLayout->getMBuildings()) {
        if (!building || building->getMName().empty())
            continue;
        // The floors are narrowed on the copy, as doing it on the venue's building would take its
        // unnamed floors from the venue.
        std::shared_ptr<ZQRBuilding> offered = building->copy();
        offered->setMFloors(createFloorInfo(*building));
        // Skipped buildings leave no gap: if the second of three has only unnamed floors, the
        // third gets index 1.
        if (!offered->getMFloors().empty())
            mBuildingInfo.push_back(std::move(offered));
    }
}
