/*
 * Makes scene updates from a view mode alone, with a building, or with a floor. Each result is a
 * ZQRSceneUpdateVenue in which an identifier that was not given is an empty optional; no function
 * here fills both.
 */
#include "camera/ZQRSceneUpdate.h"

#include "sdk/camera/ZQRSceneUpdateVenue.h"

std::shared_ptr<const ZQRSceneUpdate> ZQRSceneUpdate::sceneUpdateForViewMode(ZQRViewMode viewMode)
{
    return std::make_shared<const ZQRSceneUpdateVenue>(viewMode, std::optional<std::string>(),
                                                       std::optional<std::string>());
}

std::shared_ptr<const ZQRSceneUpdate> ZQRSceneUpdate::sceneUpdateForViewMode(ZQRViewMode viewMode,
                                                                             std::string buildingID)
{
    // The optional is filled even when the text is empty, which differs from naming no building.
    return std::make_shared<const ZQRSceneUpdateVenue>(viewMode, std::optional<std::string>(std::move(buildingID)),
                                                       std::optional<std::string>());
}

// Needs a name of its own: as an overload it would have the same parameter types as the building
// one.
std::shared_ptr<const ZQRSceneUpdate> ZQRSceneUpdate::sceneUpdateForViewModeAndFloorID(ZQRViewMode viewMode,
                                                                                       std::string floorID)
{
    return std::make_shared<const ZQRSceneUpdateVenue>(viewMode, std::optional<std::string>(),
                                                       std::optional<std::string>(std::move(floorID)));
}
