/*
 * Turns a typed value into a JSON object with one member, named after the type, and back. Writing
 * follows the alternative the variant holds; reading needs the member's name and the JSON value's
 * own kind to agree, and gives none otherwise. Both functions spell the same five names, so a new
 * alternative needs a branch in each.
 */
#include "platform/storage/TypedJson.h"

#include "platform/text/Base64.h"

namespace platform {

nlohmann::json toTypedJson(const TypedValue& value)
{
    nlohmann::json json = nlohmann::json::object();
    if (const bool* flag = std::get_if<bool>(&value))
        json["bool"] = *flag;
    else if (const std::int64_t* integer = std::get_if<std::int64_t>(&value))
        json["int"] = *integer;
    else if (const double* number = std::get_if<double>(&value))
        json["double"] = *number;
    else if (const std::string* text = std::get_if<std::string>(&value))
        json["string"] = *text;
    else
        json["bytes"] = Base64::encode(std::get<Bytes>(value));
    return json;
}

std::optional<TypedValue> fromTypedJson(const nlohmann::json& json)
{
    // Two members, as in {"int": 1, "bool": true}, are refused, since neither could be preferred.
    if (!json.is_object() || json.size() != 1)
        return std::nullopt;
    const auto member = json.begin();
    const std::string& type = member.key();
    const nlohmann::json& value = member.value();
    std::optional<TypedValue> result;
    if (type == "bool" && value.is_boolean()) {
        result.emplace(std::in_place_type<bool>, value.get<bool>());
    } else if (type == "int" && value.is_number_integer()) {
        result.emplace(std::in_place_type<std::int64_t>, value.get<std::int64_t>());
    } else if (type == "double" && value.is_number()) {
        // is_number accepts integers too, so {"double": 2} reads as 2.0, while {"int": 2.0} gives
        // none.
        result.emplace(std::in_place_type<double>, value.get<double>());
    } else if (type == "string" && value.is_string()) {
        result.emplace(std::in_place_type<std::string>, value.get<std::string>());
    } else if (type == "bytes" && value.is_string()) {
        std::optional<Bytes> bytes = Base64::decode(value.get<std::string>());
        if (bytes)
            result.emplace(std::in_place_type<Bytes>, std::move(*bytes));
    }
    return result;
}

} // namespace platform
