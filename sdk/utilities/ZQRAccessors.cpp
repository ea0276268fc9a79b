/*
 * Reads typed values out of parsed JSON, giving a fallback, null or an empty result where the
 * shape is wrong. Reads by key go through valueForKey, which finds the entry or gives null; a kind
 * check or one of the value converters then decides what the caller gets. Texts go through small
 * scanners that take a leading number and ignore what follows it. No state is kept. Returned
 * pointers point into the caller's JSON, so they last only while that value exists unchanged.
 */
#include "sdk/utilities/ZQRAccessors.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

size_t skipSpace(const std::string& text, size_t at)
{
    // The cast matters because isspace is undefined for negative values, which the bytes of
    // non-ASCII UTF-8 text are where char is signed.
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Decides on one character after the skipped prefix. "-007" is true through its 7, "0.5" is false
// because a point follows the zero, and "+yes" is false because letters count only before a sign.
bool truthOfText(const std::string& text)
{
    size_t at = skipSpace(text, 0);
    if (at < text.size() && (text[at] == 'Y' || text[at] == 'y' || text[at] == 'T' || text[at] == 't'))
        return true;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    while (at < text.size() && text[at] == '0')
        ++at;
    return at < text.size() && text[at] >= '1' && text[at] <= '9';
}

int64_t integerOfText(const std::string& text)
{
    size_t at = skipSpace(text, 0);
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    // Accumulated as a negative number so that the minimum fits.
    int64_t value = 0;
    for (; at < text.size() && isDigit(text[at]); ++at) {
        const int digit = text[at] - '0';
        // Tests before multiplying, since signed overflow is undefined. The limit depends on the
        // digit: with value at -922337203685477580, a further 8 passes and gives exactly the
        // minimum, while a 9 makes the limit -922337203685477579 and saturates.
        if (value < (std::numeric_limits<int64_t>::min() + digit) / 10)
            return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // The minimum has no positive counterpart, so "9223372036854775808" gives the maximum instead
    // of an overflowing negation.
    return value == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -value;
}

double doubleOfText(const std::string& text)
{
    // Only the plain decimal form: strtod alone would also take "inf", "nan" and hexadecimal numbers.
    size_t at = skipSpace(text, 0);
    const size_t start = at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    size_t digits = 0;
    for (; at < text.size() && isDigit(text[at]); ++at)
        ++digits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        for (; at < text.size() && isDigit(text[at]); ++at)
            ++digits;
    }
    // A lone sign or point, as in "-" or ".", has no digits and reads as 0; ".5" and "5." both
    // pass.
    if (digits == 0)
        return 0.0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        // A separate index looks ahead, so that an incomplete exponent leaves the end where it
        // was: "5e+" reads as 5, "5e+2" as 500.
        size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        if (exponent < text.size() && isDigit(text[exponent])) {
            at = exponent;
            while (at < text.size() && isDigit(text[at]))
                ++at;
        }
    }
    // Only the scanned part is handed over; "0x10" becomes "0" and cannot be read as hexadecimal.
    return std::strtod(text.substr(start, at - start).c_str(), nullptr);
}

int64_t truncate(double value)
{
    if (std::isnan(value))
        return 0;
    // The limits are compared as 2 to the 63rd because the largest int64_t has no exact double.
    // Casting a double outside the range is undefined, so both ends and NaN must be handled before
    // the cast.
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// An entry holding JSON null is still returned as found. The callers' kind checks and converters
// turn it into null, an empty result or the fallback; objectOrNilForKey tests for it itself.
const nlohmann::json* valueForKey(const nlohmann::json& object, const std::string& key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

} // namespace

const nlohmann::json* ZQRAccessors::objectOrNilForKey(const nlohmann::json& object, const std::string& key)
{
    const nlohmann::json* value = valueForKey(object, key);
    return value && !value->is_null() ? value : nullptr;
}

std::string ZQRAccessors::stringForKey(const nlohmann::json& object, const std::string& key)
{
    const nlohmann::json* value = valueForKey(object, key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

const nlohmann::json* ZQRAccessors::arrayForKey(const nlohmann::json& object, const std::string& key)
{
    const nlohmann::json* value = valueForKey(object, key);
    return value && value->is_array() ? value : nullptr;
}

std::optional<std::vector<std::string>> ZQRAccessors::stringArrayForKey(const nlohmann::json& object,
                                                                        const std::string& key)
{
    const nlohmann::json* array = arrayForKey(object, key);
    // No list and a list without texts stay distinct: a missing key gives nullopt, [1, 2] an empty
    // vector, and ["a", 3, "b"] gives "a" and "b" in order.
    if (!array)
        return std::nullopt;
    std::vector<std::string> strings;
    for (const nlohmann::json& element : *array) {
        if (element.is_string())
            strings.push_back(element.get<std::string>());
    }
    return strings;
}

const nlohmann::json* ZQRAccessors::dictionaryForKey(const nlohmann::json& object, const std::string& key)
{
    const nlohmann::json* value = valueForKey(object, key);
    return value && value->is_object() ? value : nullptr;
}

bool ZQRAccessors::boolForKey(const nlohmann::json& object, const std::string& key, bool fallback)
{
    const nlohmann::json* value = valueForKey(object, key);
    return value ? boolValue(*value, fallback) : fallback;
}

int64_t ZQRAccessors::integerForKey(const nlohmann::json& object, const std::string& key, int64_t fallback)
{
    const nlohmann::json* value = valueForKey(object, key);
    return value ? integerValue(*value, fallback) : fallback;
}

double ZQRAccessors::doubleForKey(const nlohmann::json& object, const std::string& key, double fallback)
{
    const nlohmann::json* value = valueForKey(object, key);
    return value ? doubleValue(*value, fallback) : fallback;
}

float ZQRAccessors::floatForKey(const nlohmann::json& object, const std::string& key, float fallback)
{
    const nlohmann::json* value = valueForKey(object, key);
    return value && isNumberOrString(*value) ? static_cast<float>(doubleValue(*value, fallback)) : fallback;
}

bool ZQRAccessors::isNumberOrString(const nlohmann::json& value)
{
    return value.is_number() || value.is_boolean() || value.is_string();
}

bool ZQRAccessors::boolValue(const nlohmann::json& value, bool fallback)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0.0;
    if (value.is_string())
        return truthOfText(value.get_ref<const std::string&>());
    return fallback;
}

int64_t ZQRAccessors::integerValue(const nlohmann::json& value, int64_t fallback)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    // The library counts unsigned numbers as integers too, so they are excluded here and get their
    // own range check below; read directly as int64_t, a number above its maximum would wrap to a
    // negative one.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<int64_t>();
    if (value.is_number_unsigned()) {
        const uint64_t number = value.get<uint64_t>();
        return number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                   ? std::numeric_limits<int64_t>::max()
                   : static_cast<int64_t>(number);
    }
    if (value.is_number_float())
        return truncate(value.get<double>());
    if (value.is_string())
        return integerOfText(value.get_ref<const std::string&>());
    return fallback;
}

double ZQRAccessors::doubleValue(const nlohmann::json& value, double fallback)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_number())
        return value.get<double>();
    if (value.is_string())
        return doubleOfText(value.get_ref<const std::string&>());
    return fallback;
}
