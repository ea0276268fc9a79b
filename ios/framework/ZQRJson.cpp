/*
 * Loads JSON objects from files and merges them. Unusable input turns into an empty object, so
 * callers need no separate error path. Merging is recursive for objects and removes duplicates in
 * arrays.
 */
#include "framework/ZQRJson.h"

#include "platform/FileManager.h"

#include <nlohmann/json.hpp>

#include <set>

nlohmann::json ZQRJson::initWithJsonFile(const std::string& path)
{
    platform::Bytes bytes;
    if (!platform::readFile(path, bytes))
        return nlohmann::json::object();
    // The last argument turns exceptions off: malformed text gives a discarded value, which fails
    // the is_object() test below just as a top-level array does.
    nlohmann::json parsed = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    return parsed.is_object() ? parsed : nlohmann::json::object();
}

// Merging {"a":{"x":1},"b":[1,2]} with {"a":{"y":2},"b":[2,3]} gives
// {"a":{"x":1,"y":2},"b":[1,2,3]}. An overlay object or array whose key holds another type in the
// base is ignored, while an overlay scalar replaces whatever is there.
nlohmann::json ZQRJson::dictionaryByMerging(const nlohmann::json& base, const nlohmann::json& overlay)
{
    nlohmann::json result = base.is_object() ? base : nlohmann::json::object();
    if (!overlay.is_object())
        return result;
    for (const auto& [key, value] : overlay.items()) {
        const auto existing = result.find(key);
        if (value.is_object() && existing != result.end()) {
            if (existing->is_object())
                *existing = dictionaryByMerging(*existing, value);
        } else if (value.is_array() && existing != result.end()) {
            if (existing->is_array())
                *existing = arrayByMerging(*existing, value);
        } else {
            result[key] = value;
        }
    }
    return result;
}

nlohmann::json ZQRJson::arrayByMerging(const nlohmann::json& first, const nlohmann::json& second)
{
    nlohmann::json result = nlohmann::json::array();
    // Tracks elements across both arrays, so repeats within one array go too, and the order of
    // first appearance is kept: [1,1,2] with [2,3] gives [1,2,3].
    std::set<nlohmann::json> seen;
    for (const nlohmann::json* array : {&first, &second}) {
        if (!array->is_array())
            continue;
        for (const nlohmann::json& element : *array) {
            if (seen.insert(element).second)
                result.push_back(element);
        }
    }
    return result;
}
