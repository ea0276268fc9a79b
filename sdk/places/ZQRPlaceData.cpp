/*
 * Builds place and category objects from JSON entries, reading fields leniently so that one
 * mistyped value does not lose the entry.
 */
#include "sdk/places/ZQRPlaceData.h"

#include "framework/ZQRCategory.h"
#include "framework/ZQRPlace.h"

#include <nlohmann/json.hpp>

namespace {

// A missing key and a value that is not a string both give "", so callers cannot tell them apart.
std::string stringForKey(const nlohmann::json& data, const char* key)
{
    const auto it = data.find(key);
    return it != data.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

std::shared_ptr<ZQRPlace> ZQRPlaceData::placeWithIDAndData(const std::string* id, const nlohmann::json& data)
{
    if (!id || !data.is_object())
        return nullptr;
    std::optional<std::vector<std::string>> categories;
    // An empty array gives an empty list, while a missing key or another type leaves the
    // categories absent. For example, ["a", 5, "b"] becomes "a", "", "b".
    if (const auto it = data.find(ZQRPlaceCategoriesKey); it != data.end() && it->is_array()) {
        categories.emplace();
        // A category that is not a text cannot name one; it is kept as an empty id so positions still match.
        for (const auto& category : *it)
            categories->push_back(category.is_string() ? category.get<std::string>() : std::string());
    }
    return std::make_shared<ZQRPlace>(*id, stringForKey(data, ZQRPlaceNameKey),
                                      stringForKey(data, ZQRPlaceIconKey), std::move(categories),
                                      stringForKey(data, ZQRPlaceDescriptionKey));
}

std::shared_ptr<ZQRCategory> ZQRPlaceData::categoryWithIDAndData(const std::string* id, const nlohmann::json& data)
{
    if (!id || !data.is_object())
        return nullptr;
    // A category without a name or icon is still made, with "" in that field.
    return std::make_shared<ZQRCategory>(*id, stringForKey(data, ZQRCategoryNameKey),
                                         stringForKey(data, ZQRCategoryIconKey));
}
