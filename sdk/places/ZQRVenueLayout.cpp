/*
 * Reads the venue's layout and localisation in the constructor, then answers lookups by scanning
 * the sorted building list from the front. Layer names and scene contexts are translated into each
 * other through the floors' layers, with the global layer standing for the outside. The sort order
 * therefore decides which building wins when several match. What cannot be found comes back as
 * null, none or false, which callers have to check.
 */
#include "sdk/places/ZQRVenueLayout.h"

#include "camera/ZQRSceneContext.h"
#include "sdk/places/ZQRBuilding.h"
#include "sdk/places/ZQRFloor.h"
#include "sdk/utilities/ZQRAccessors.h"

#include <nlohmann/json.hpp>

#include <algorithm>

ZQRVenueLayout::ZQRVenueLayout(const nlohmann::json& layout, const nlohmann::json& localization)
    : mGlobalLayerName(ZQRAccessors::stringForKey(layout, "layer")),
      mDefaultBuilding(ZQRAccessors::stringForKey(layout, "defaultBuilding"))
{
    // The name's entry looked up directly, not as a dotted key path: a layer name may hold dots.
    if (const nlohmann::json* entry = ZQRAccessors::dictionaryForKey(localization, mGlobalLayerName)) {
        // The type is checked first because get<std::string>() throws on any other JSON type; the
        // name then stays none.
        if (const nlohmann::json* name = ZQRAccessors::objectOrNilForKey(*entry, "name");
            name && name->is_string())
            mName = name->get<std::string>();
    }
    if (const nlohmann::json* buildings = ZQRAccessors::dictionaryForKey(layout, "buildings")) {
        for (const auto& [buildingId, buildingLayout] : buildings->items())
            mBuildings.push_back(std::make_shared<ZQRBuilding>(buildingId, buildingLayout, localization));
    }
    // Stable, so that buildings of equal display index keep the order in which they were read, and
    // first-match lookups give the same answer on each load.
    std::stable_sort(mBuildings.begin(), mBuildings.end(),
                     [](const auto& a, const auto& b) { return a->getMDisplayIndex() < b->getMDisplayIndex(); });
}

std::shared_ptr<ZQRBuilding> ZQRVenueLayout::getBuildingWithId(const std::string& buildingId) const
{
    for (const auto& building : mBuildings) {
        if (building->getMId() == buildingId)
            return building;
    }
    return nullptr;
}

std::shared_ptr<ZQRBuilding> ZQRVenueLayout::getBuildingForFloorId(const std::string& floorId) const
{
    for (const auto& building : mBuildings) {
        if (building->getFloorWithId(floorId))
            return building;
    }
    return nullptr;
}

std::shared_ptr<const ZQRSceneContext> ZQRVenueLayout::getSceneForLayerName(const std::string& layerName) const
{
    // Checked before the floors, so a floor that shares the global layer's name resolves to the
    // outside. Without a global layer the name is empty, and the first test keeps an empty layer
    // name from matching it.
    if (isGlobalModeAvailable() && layerName == mGlobalLayerName)
        return ZQRSceneContext::initOutside();
    for (const auto& building : mBuildings) {
        for (const auto& floor : building->getMFloors()) {
            // A floor without a layer holds an empty optional, which equals no string, so it is
            // passed over even for an empty layer name.
            if (floor->getMLayer() == layerName)
                return ZQRSceneContext::initWithBuildingID(building->getMId(), floor->getMId());
        }
    }
    return nullptr;
}

std::optional<std::string> ZQRVenueLayout::getDisplayNameForLayerName(const std::string& layerName) const
{
    const auto scene = getSceneForLayerName(layerName);
    if (!scene)
        return std::nullopt;
    // Has to come before the floor lookup, which dereferences the scene's floor identifier.
    if (scene->isOutside())
        return mGlobalLayerName;
    const auto building = getBuildingForFloorId(*scene->getFloorID());
    const auto floor = building ? building->getFloorWithId(*scene->getFloorID()) : nullptr;
    if (!floor)
        return std::nullopt;
    return floor->getMName();
}

std::optional<std::string> ZQRVenueLayout::getLayerNameForSceneContext(const ZQRSceneContext& scene) const
{
    if (scene.isOutside()) {
        if (isGlobalModeAvailable())
            return mGlobalLayerName;
        return std::nullopt;
    }
    // Both identifiers are dereferenced unchecked: a scene that is not outside must carry a
    // building and a floor.
    const auto building = getBuildingWithId(*scene.getBuildingID());
    const auto floor = building ? building->getFloorWithId(*scene.getFloorID()) : nullptr;
    if (!floor)
        return std::nullopt;
    return floor->getMLayer();
}

bool ZQRVenueLayout::retrieveBuildingAndFloor(const std::optional<std::string>& buildingID,
                                              const std::optional<std::string>& floorID,
                                              std::shared_ptr<ZQRBuilding>& building,
                                              std::shared_ptr<ZQRFloor>& floor) const
{
    // Cleared first, so that nothing from an earlier call survives a failure. A failed call can
    // still set the building: a known building with an unknown floor answers false with the
    // building filled in and the floor null.
    building = nullptr;
    floor = nullptr;
    if (!buildingID && !floorID)
        return isGlobalModeAvailable();
    if (buildingID) {
        building = getBuildingWithId(*buildingID);
        if (!building)
            return false;
        if (floorID) {
            floor = building->getFloorWithId(*floorID);
        } else {
            // A default floor identifier that matches no floor falls back to level index 0; if
            // that is missing too, the request fails.
            floor = building->getFloorWithId(building->getMDefaultFloorId());
            if (!floor)
                floor = building->getFloorWithLevelIndex(0);
        }
        return floor != nullptr;
    }
    building = getBuildingForFloorId(*floorID);
    floor = building ? building->getFloorWithId(*floorID) : nullptr;
    return building && floor;
}

std::shared_ptr<const ZQRSceneContext> ZQRVenueLayout::getDefaultSceneContext() const
{
    // Buildings take precedence over the outside. Once there is one, a default building that
    // cannot be found gives null, even when a global layer exists.
    if (isFloorModeAvailable()) {
        std::shared_ptr<ZQRBuilding> building;
        if (!mDefaultBuilding.empty()) {
            building = getBuildingWithId(mDefaultBuilding);
        } else {
            // Looks for index 0 exactly, not for the lowest index: buildings with indexes 1 and 2
            // give no default scene.
            const auto first = std::find_if(mBuildings.begin(), mBuildings.end(), [](const auto& candidate) {
                return candidate->getMDisplayIndex() == 0;
            });
            if (first != mBuildings.end())
                building = *first;
        }
        return building ? building->getDefaultScene() : nullptr;
    }
    if (isGlobalModeAvailable())
        return ZQRSceneContext::initOutside();
    return nullptr;
}

std::vector<std::shared_ptr<ZQRFloor>>
ZQRVenueLayout::getFocusedAndConnectedFloors(const std::shared_ptr<ZQRFloor>& floor) const
{
    std::vector<std::shared_ptr<ZQRFloor>> floors;
    if (!floor)
        return floors;
    floors.push_back(floor);
    for (const std::string& connectedId : floor->getMConnectedFloors()) {
        // Connected identifiers the venue does not have are skipped. The floor pushed is not null,
        // since the building was found by the same lookup.
        if (const auto building = getBuildingForFloorId(connectedId))
            floors.push_back(building->getFloorWithId(connectedId));
    }
    return floors;
}

std::vector<std::shared_ptr<ZQRBuilding>>
ZQRVenueLayout::getFocusedAndConnectedBuildings(const std::shared_ptr<ZQRBuilding>& building,
                                                const std::shared_ptr<ZQRFloor>& focusedFloor) const
{
    std::vector<std::shared_ptr<ZQRBuilding>> buildings;
    if (building)
        buildings.push_back(building);
    if (focusedFloor) {
        // Repeats are kept: focusing A1 in building A, connected to A2 in A and B1 in B, gives A,
        // A, B.
        for (const std::string& connectedId : focusedFloor->getMConnectedFloors()) {
            if (auto connected = getBuildingForFloorId(connectedId))
                buildings.push_back(std::move(connected));
        }
    }
    return buildings;
}
