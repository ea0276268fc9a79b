#pragma once
#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZQRBuilding;
class ZQRFloor;
class ZQRSceneContext;

// The venue: its buildings (by ascending display index) with their floors, the engine layer that draws the
// outside (the global layer), and the lookups between layers, scene contexts, buildings and floors that the
// layer's components share. Built once per parameters load from the bundle's qx_venue_layout.json (downloaded
// data: missing or mistyped keys take their defaults, nothing fails) and a localisation map; never changed
// afterwards. Owned by the parameters loader, read by every component on the main thread.
class ZQRVenueLayout
{
public:
    // `layout` is the parsed layout file ("layer", "defaultBuilding", "buildings"); `localization` maps
    // identifiers (buildings, floors, the global layer's name) to {"name", "shortName", "description"}.
    // Anything but objects reads as empty ones.
    ZQRVenueLayout(const nlohmann::json& layout, const nlohmann::json& localization);

    // The first building with that identifier; null when none has it.
    std::shared_ptr<ZQRBuilding> getBuildingWithId(const std::string& buildingId) const;
    // The first building that has a floor with that identifier; null when none has.
    std::shared_ptr<ZQRBuilding> getBuildingForFloorId(const std::string& floorId) const;
    // Outside for the global layer's name (when there is a global layer); else the building and floor of the
    // first floor drawn by that layer; else null.
    std::shared_ptr<const ZQRSceneContext> getSceneForLayerName(const std::string& layerName) const;
    // The global layer's own name for it; else the name of the floor the layer draws; else none.
    std::optional<std::string> getDisplayNameForLayerName(const std::string& layerName) const;
    bool isGlobalModeAvailable() const { return !mGlobalLayerName.empty(); }
    bool isFloorModeAvailable() const { return !mBuildings.empty(); }
    // The global layer for an outside scene (when there is one); else the layer of the scene's floor in the
    // scene's building; none when the venue has no such building, floor or layer.
    std::optional<std::string> getLayerNameForSceneContext(const ZQRSceneContext& scene) const;
    // Resolves what an explore request names, answering whether it names something the venue has:
    // no identifiers is the outside (null building and floor) when there is a global layer; a building alone
    // opens on its default floor, or its floor of level index 0 when that floor does not exist; a floor
    // alone is found in whichever building has it. The out-parameters hold what was found.
    bool retrieveBuildingAndFloor(const std::optional<std::string>& buildingID,
                                  const std::optional<std::string>& floorID,
                                  std::shared_ptr<ZQRBuilding>& building, std::shared_ptr<ZQRFloor>& floor) const;
    // With buildings: the default scene of "defaultBuilding", or of the first building of display index 0;
    // null when that building does not exist. Without buildings: outside when there is a global layer, else
    // null.
    std::shared_ptr<const ZQRSceneContext> getDefaultSceneContext() const;
    // The floor followed by the floors it is connected to that the venue has, in the floor's order; empty
    // for null.
    std::vector<std::shared_ptr<ZQRFloor>>
    getFocusedAndConnectedFloors(const std::shared_ptr<ZQRFloor>& floor) const;
    // The building (when not null) followed by the building of each connected floor that the venue has; a
    // building may appear more than once.
    std::vector<std::shared_ptr<ZQRBuilding>>
    getFocusedAndConnectedBuildings(const std::shared_ptr<ZQRBuilding>& building,
                                    const std::shared_ptr<ZQRFloor>& focusedFloor) const;

    // The localised name of the global layer; none when the localisation has no text for it.
    const std::optional<std::string>& getMName() const { return mName; }
    const std::string& getMGlobalLayerName() const { return mGlobalLayerName; }
    const std::string& getMDefaultBuilding() const { return mDefaultBuilding; }
    const std::vector<std::shared_ptr<ZQRBuilding>>& getMBuildings() const { return mBuildings; }

private:
    std::optional<std::string> mName;
    std::string mGlobalLayerName;
    std::string mDefaultBuilding;
    std::vector<std::shared_ptr<ZQRBuilding>> mBuildings;
};
