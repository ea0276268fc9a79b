#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class ZQRBuilding;
class ZQRFloor;
class ZQRVenueLayout;

// The buildings and floors the building and floor selector offers: the venue's buildings in their order that
// have a name and at least one floor with a name, each as a copy holding only those floors (highest first).
// The venue's own buildings are left as they are; the offered floors are the venue's floor objects. Computed
// once, at construction. Main thread.
class ZQRSelectorViewVenueLayout
{
public:
    // Held weakly: the parameters loader owns the venue layout.
    explicit ZQRSelectorViewVenueLayout(const std::shared_ptr<ZQRVenueLayout>& venueLayout);

    int64_t buildingCount() const { return static_cast<int64_t>(mBuildingInfo.size()); }
    // Null for an index outside 0 ... buildingCount() - 1.
    std::shared_ptr<ZQRBuilding> getBuildingAtIndex(int64_t index) const;
    // The building's floors that have a name, in the building's order.
    std::vector<std::shared_ptr<ZQRFloor>> createFloorInfo(const ZQRBuilding& building) const;

    std::shared_ptr<ZQRVenueLayout> getMVenueLayout() const { return mVenueLayout.lock(); }
    const std::vector<std::shared_ptr<ZQRBuilding>>& getMBuildingInfo() const { return mBuildingInfo; }
    void setMBuildingInfo(std::vector<std::shared_ptr<ZQRBuilding>> buildings)
    {
        mBuildingInfo = std::move(buildings);
    }

private:
    void createBuildingObjects();

    std::weak_ptr<ZQRVenueLayout> mVenueLayout;
    std::vector<std::shared_ptr<ZQRBuilding>> mBuildingInfo;
};
