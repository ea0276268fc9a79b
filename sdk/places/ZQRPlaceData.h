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
std::shared_ptr<ZQRCategory> categoryWithIDAndData(const std::string* id, const nlohmann::json& data);
} // namespace ZQRPlaceData
