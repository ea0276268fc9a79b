#pragma once
#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

class ZQRCategory;
class ZQRPlace;

// Places and categories made from their data (a JSON object under the keys of ZQRPlace.h and ZQRCategory.h).
// Values of the wrong type read as empty (a text) or absent (the categories); only a missing id or data
// that is not an object makes nothing.
namespace ZQRPlaceData {
std::shared_ptr<ZQRPlace> placeWithIDAndData(const std::string* id, const nlohmann::json& data);
// As placeWithIDAndData, but only from data with a text under "name": a place the map shows, lists and
// searches needs one, so the place data source makes no place without it.
std::shared_ptr<ZQRPlace> namedPlaceWithIDAndData(const std::string& id, const nlohmann::json& data);
std::shared_ptr<ZQRCategory> categoryWithIDAndData(const std::string* id, const nlohmann::json& data);
} // namespace ZQRPlaceData
