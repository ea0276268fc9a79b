/*
 * Turns JSON objects into shared places and categories, reading the fields through the accessors
 * and answering null for a missing id or data that is not an object. The stricter named variant
 * tests the name first and then hands over to the general one, so both build a place the same way.
 */
#include "sdk/placedata/ZQRPlaceData.h"

#include "framework/ZQRCategory.h"
#include "framework/ZQRPlace.h"
#include "sdk/utilities/ZQRAccessors.h"

#include <nlohmann/json.hpp>

std::shared_ptr<ZQRPlace> ZQRPlaceData::placeWithIDAndData(const std::string* id, const nlohmann::json& data)
{
    if (!id || !data.is_object())
        return nullptr;
    // Absent stays distinct from empty: without a list the optional holds nothing, while [] gives
    // an empty vector.
    std::optional<std::vector<std::string>> categories;
    if (const nlohmann::json* list = ZQRAccessors::arrayForKey(data, ZQRPlaceCategoriesKey)) {
        categories.emplace();
        // A category that is not a text cannot name one; it is kept as an empty id so positions still match.
        for (const auto& category : *list)
            categories->push_back(category.is_string() ? category.get<std::string>() : std::string());
    }
    return std::make_shared<ZQRPlace>(*id, ZQRAccessors::stringForKey(data, ZQRPlaceNameKey),
                                      ZQRAccessors::stringForKey(data, ZQRPlaceIconKey), std::move(categories),
                                      ZQRAccessors::stringForKey(data, ZQRPlaceDescriptionKey));
}

std::shared_ptr<ZQRPlace> ZQRPlaceData::namedPlaceWithIDAndData(const std::string& id, const nlohmann::json& data)
{
    const nlohmann::json* name = ZQRAccessors::objectOrNilForKey(data, ZQRPlaceNameKey);
    // Only the type is tested, not the length: an empty text is still a text.
    if (!name || !name->is_string())
        return nullptr;
    return placeWithIDAndData(&id, data);
}

std::shared_ptr<ZQRCategory> ZQRPlaceData::categoryWithIDAndData(const std::string* id, const nlohmann::json& data)
{
    if (!id || !data.is_object())
        return nullptr;
    return std::make_shared<ZQRCategory>(*id, ZQRAccessors::stringForKey(data, ZQRCategoryNameKey),
                                         ZQRAccessors::stringForKey(data, ZQRCategoryIconKey));
}
