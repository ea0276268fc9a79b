#pragma once
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Typed reads from a parsed JSON object by key, with fallbacks. `object` may be any JSON value: one that is
// not an object holds no keys. Booleans count as the numbers 0 and 1. Any thread.
class ZQRAccessors
{
public:
    // The value; null when the key is absent or holds JSON null. Points into `object`.
    static const nlohmann::json* objectOrNilForKey(const nlohmann::json& object, const std::string& key);
    // The value when it is a string, else "".
    static std::string stringForKey(const nlohmann::json& object, const std::string& key);
    // The value when it is an array, else null.
    static const nlohmann::json* arrayForKey(const nlohmann::json& object, const std::string& key);
    // The string elements of the value when it is an array (other elements skipped, as from a downloaded
    // file of the wrong shape); none when it is not an array.
    static std::optional<std::vector<std::string>> stringArrayForKey(const nlohmann::json& object,
                                                                     const std::string& key);
    // The value when it is an object, else null.
    static const nlohmann::json* dictionaryForKey(const nlohmann::json& object, const std::string& key);
    // For a number or a string: a number is true when non-zero; a string when, after leading white space,
    // it begins with "Y", "y", "T" or "t", or with a digit 1 to 9 after an optional sign and leading zeros.
    // Anything else gives the fallback.
    static bool boolForKey(const nlohmann::json& object, const std::string& key, bool fallback);
    // For a number or a string: a number truncated toward zero, a string's leading integer (0 when it has
    // none); both saturate at the type's limits. Anything else gives the fallback.
    static int64_t integerForKey(const nlohmann::json& object, const std::string& key, int64_t fallback);
    // For a number or a string: the number, or a string's leading decimal number (0 when it has none).
    static double doubleForKey(const nlohmann::json& object, const std::string& key, double fallback);
    static float floatForKey(const nlohmann::json& object, const std::string& key, float fallback);

    // The same rules on a value rather than a key, for readers of other shapes (descriptor fields).
    // Whether the value is a number (booleans included) or a string, the only kinds that convert.
    static bool isNumberOrString(const nlohmann::json& value);
    static bool boolValue(const nlohmann::json& value, bool fallback);
    static int64_t integerValue(const nlohmann::json& value, int64_t fallback);
    static double doubleValue(const nlohmann::json& value, double fallback);
};
