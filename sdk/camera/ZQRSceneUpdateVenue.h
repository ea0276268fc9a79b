/*
 * Holds the content of a scene update, fixed once the ZQRSceneUpdate factories have built it.
 */
#pragma once
#include "camera/ZQRSceneUpdate.h"

#include <optional>

// A view mode with, optionally, the building or the floor to show.
class ZQRSceneUpdateVenue : public ZQRSceneUpdate
{
public:
    // The identifiers are copied, so the factories may pass temporaries.
    ZQRSceneUpdateVenue(ZQRViewMode viewMode, const std::optional<std::string>& buildingID,
                        const std::optional<std::string>& floorID)
        : mViewMode(viewMode), mBuildingID(buildingID), mFloorID(floorID)
    {}

    ZQRViewMode getViewMode() const { return mViewMode; }
    // The reference lives no longer than this object.
    const std::optional<std::string>& getBuildingID() const { return mBuildingID; }
    const std::optional<std::string>& getFloorID() const { return mFloorID; }

private:
    ZQRViewMode mViewMode;
    // Empty when the update names no building, as for a mode or floor update.
    std::optional<std::string> mBuildingID;
    std::optional<std::string> mFloorID;
};
