/*
 * Turns bytes or a file into a JSON tree and merges trees into new ones. Loading reads the file
 * under the size limit, scans the raw text for nesting depth and only then parses, so failures
 * come back as values instead of exceptions. The two merges work on copies and leave their inputs
 * unchanged; the object merge calls the array merge where both sides hold an array.
 */
#include "sdk/utilities/ZQRJson.h"

#include "platform/storage/FileManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <set>

namespace {

std::atomic<std::uint64_t> gMaxFileBytes{ZQRJson::mscDefaultMaxFileBytes};

// Deeper documents are refused (see ZQRJson::parse).
constexpr size_t cMaxNesting = 512;

// Whether the text's arrays and objects nest at most that deep (brackets inside strings do not count).
bool isShallowEnough(const platform::Bytes& bytes)
{
    // Counts open brackets in one pass without recursion. It does not check that brackets pair up;
    // that is left to the parser.
    size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const uint8_t byte : bytes) {
        const char c = static_cast<char>(byte);
        if (inString) {
            // The byte after a backslash is skipped, so an escaped quote does not end the string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // 512 open levels pass; the 513th opening bracket is refused.
            if (++depth > cMaxNesting)
                return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // The zero test keeps a stray closing bracket from wrapping the unsigned counter.
            --depth;
        }
    }
    return true;
}

} // namespace

nlohmann::json ZQRJson::parse(const platform::Bytes& bytes)
{
    if (!isShallowEnough(bytes))
        return nlohmann::json(nlohmann::json::value_t::discarded);
    // No callback, and false turns exceptions off, so a syntax error yields a discarded value.
    return nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
}

nlohmann::json ZQRJson::initWithJsonFile(const std::string& path, platform::Error* error)
{
    platform::Bytes bytes;
    if (!platform::readFile(path, bytes, error, getMaxFileBytes()))
        return nlohmann::json::object();
    nlohmann::json parsed = parse(bytes);
    // A discarded value is not an object either, so this one test covers both failures told apart
    // in the message.
    if (!parsed.is_object()) {
        if (error)
            *error = platform::Error{
                "", 0,
                "\"" + path + "\"" +
                    (parsed.is_discarded() ? " is not JSON or nests too deep" : " does not hold a JSON object")};
        return nlohmann::json::object();
    }
    return parsed;
}

std::uint64_t ZQRJson::getMaxFileBytes()
{
    return gMaxFileBytes.load();
}

void ZQRJson::setMaxFileBytes(std::uint64_t bytes)
{
    gMaxFileBytes.store(std::max<std::uint64_t>(bytes, 1));
}

nlohmann::json ZQRJson::dictionaryByMerging(const nlohmann::json& base, const nlohmann::json& overlay)
{
    nlohmann::json result = base.is_object() ? base : nlohmann::json::object();
    if (!overlay.is_object())
        return result;
    for (const auto& [key, value] : overlay.items()) {
        const auto existing = result.find(key);
        // Base {"a": 1} with overlay {"a": {"b": 2}} keeps 1, but base {"a": {"b": 2}} with
        // overlay {"a": 3} becomes 3. A null in the overlay also replaces.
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
    std::set<nlohmann::json> seen;
    for (const nlohmann::json* array : {&first, &second}) {
        if (!array->is_array())
            continue;
        for (const nlohmann::json& element : *array) {
            // The set only answers whether an element is new; the result keeps the order. [1, 2,
            // 2] and [2, 3] give [1, 2, 3], so repeats within one array go too.
            if (seen.insert(element).second)
                result.push_back(element);
        }
    }
    return result;
}
