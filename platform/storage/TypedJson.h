#pragma once

// Private to the platform's sources (it brings in nlohmann/json): the typed JSON form shared by the user
// defaults file and keyed archives. A value is an object with one member whose name is its type:
// {"bool": true}, {"int": 5}, {"double": 0.5}, {"string": "text"}, {"bytes": "<base64>"}.

#include "platform/runtime/Bytes.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace platform {

using TypedValue = std::variant<bool, std::int64_t, double, std::string, Bytes>;

nlohmann::json toTypedJson(const TypedValue& value);
// None for anything that is not exactly one of the forms above (bytes that are not valid base64 included).
std::optional<TypedValue> fromTypedJson(const nlohmann::json& json);

} // namespace platform
