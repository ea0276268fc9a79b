/*
 * Copies the three texts of an identifier's entry out of the localisation map; without an entry
 * the default-constructed, empty strings are returned.
 */
#include "sdk/places/ZQRVenueTexts.h"

#include "sdk/utilities/ZQRAccessors.h"

#include <nlohmann/json.hpp>

ZQRVenueTexts ZQRVenueTexts::forIdentifier(const nlohmann::json& localization, const std::string& id)
{
    ZQRVenueTexts texts;
    if (const nlohmann::json* entry = ZQRAccessors::dictionaryForKey(localization, id)) {
        texts.mName = ZQRAccessors::stringForKey(*entry, "name");
        texts.mShortName = ZQRAccessors::stringForKey(*entry, "shortName");
        texts.mDescription = ZQRAccessors::stringForKey(*entry, "description");
    }
    return texts;
}
