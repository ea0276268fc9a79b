#pragma once
#include "platform/runtime/Bytes.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

namespace platform {
struct Error;
}

// Reading JSON documents into objects and combining parsed JSON trees. Any thread.
class ZQRJson
{
public:
    // The file's top-level JSON object; an empty object when the file cannot be read (it is not a regular
    // file, or longer than getMaxFileBytes()), does not parse (see parse) or holds anything but an object at
    // its top level. Never fails; `error`, when given, says why an empty object came back, naming the file
    // (its domain empty when the file was read).
    static nlohmann::json initWithJsonFile(const std::string& path, platform::Error* error = nullptr);
    // The longest file initWithJsonFile reads: every file the layer reads whole (parameters, venue layout,
    // texts, theme, descriptors, custom data of up to 32 MiB) is far below the default of 64 MiB, and a
    // parsed document weighs about five times its text. Any thread; at least 1.
    static constexpr std::uint64_t mscDefaultMaxFileBytes = 64ull * 1024 * 1024;
    static std::uint64_t getMaxFileBytes();
    static void setMaxFileBytes(std::uint64_t bytes);
    // The document in the bytes; a discarded value (is_discarded()) when they do not parse or nest arrays and
    // objects more than 512 levels deep: files and replies come from the network, and every copy, comparison
    // or merge of a tree recurses once per level.
    static nlohmann::json parse(const platform::Bytes& bytes);
    // A new object: `base` (an empty object when it is not an object) with every key of `overlay` merged in.
    // Where both hold an object under a key, the two merge recursively; where both hold an array, the arrays
    // merge (arrayByMerging); where only the overlay's value is an object or an array, the base's value
    // stays; otherwise (a new key, or any other value) the overlay's value replaces the base's.
    static nlohmann::json dictionaryByMerging(const nlohmann::json& base, const nlohmann::json& overlay);
    // A new array holding each distinct element (JSON equality, so 1 and 1.0 are one element) of both arrays
    // once: the first's in their order, then the second's that are new. A value that is not an array counts
    // as an empty one.
    static nlohmann::json arrayByMerging(const nlohmann::json& first, const nlohmann::json& second);
};
