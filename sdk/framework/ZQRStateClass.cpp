/*
 * Holds one table of state numbers and names and searches it in both directions, so the two
 * lookups cannot disagree.
 */
#include "sdk/framework/ZQRStateClass.h"

const std::map<int64_t, std::string>& ZQRStateClass::stateDisplayNames()
{
    // Built on the first call and shared by all later ones. A state added to the enum needs an
    // entry here too: without it toStringForState has no name for the number, and the name is read
    // as eUnknown.
    static const std::map<int64_t, std::string> names = {{eUpdateBundle, "updateBundle"},
                                                         {eLoadMap, "loadMap"},
                                                         {eLoadParameters, "loadParameters"},
                                                         {eLoadPlaceData, "loadPlaceData"},
                                                         {eSelectDataset, "selectDataset"},
                                                         {eMap, "map"},
                                                         {ePlaceInfo, "placeInfo"},
                                                         {eLocatePlace, "locatePlace"},
                                                         {eRouteSetup, "routeSetup"},
                                                         {eRoute, "route"},
                                                         {eError, "error"},
                                                         {eUnknown, "unknown"}};
    return names;
}

std::optional<std::string> ZQRStateClass::toStringForState(int64_t state)
{
    const auto& names = stateDisplayNames();
    auto found = names.find(state);
    if (found == names.end())
        return std::nullopt;
    return found->second;
}

int64_t ZQRStateClass::toStateForString(std::string_view name)
{
    // Walks the table in ascending state number, so if two states shared a name the lower number
    // would win. "route" gives 9, while "Route" matches nothing and gives 11.
    for (const auto& [state, stateName] : stateDisplayNames()) {
        if (stateName == name)
            return state;
    }
    return eUnknown;
}
