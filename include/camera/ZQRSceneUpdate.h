/*
 * Static factories turn a view mode, alone or with one building or floor identifier, into a shared
 * read-only request.
 */
#pragma once
#include "camera/ZQRViewMode.h"

#include <memory>
#include <string>

// Which scene an explore request asks for. Every factory makes a ZQRSceneUpdateVenue. Immutable.
class ZQRSceneUpdate
{
public:
    virtual ~ZQRSceneUpdate() = default;

    static std::shared_ptr<const ZQRSceneUpdate> sceneUpdateForViewMode(ZQRViewMode viewMode);
    static std::shared_ptr<const ZQRSceneUpdate> sceneUpdateForViewMode(ZQRViewMode viewMode,
                                                                        std::string buildingID);
    // Named apart from the building form because both take a view mode and a string, so overloads
    // would clash.
    static std::shared_ptr<const ZQRSceneUpdate> sceneUpdateForViewModeAndFloorID(ZQRViewMode viewMode,
                                                                                  std::string floorID);
};
