#pragma once
#include <nlohmann/json_fwd.hpp>

#include <string>

// The localised texts of one identifier (building, floor or the global layer) in the venue's localisation
// map: its "name", "shortName" and "description", each empty when the map has no object under the
// identifier or the value is not a string.
struct ZQRVenueTexts
{
    static ZQRVenueTexts forIdentifier(const nlohmann::json& localization, const std::string& id);

    std::string mName;
    std::string mShortName;
    std::string mDescription;
};
