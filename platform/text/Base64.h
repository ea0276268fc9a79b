#pragma once

#include "platform/runtime/Bytes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks), through OpenSSL. Any thread.
class Base64
{
public:
    static std::string encode(const void* data, std::size_t size);
    static std::string encode(const Bytes& bytes) { return encode(bytes.data(), bytes.size()); }
    // The bytes of a padded base64 text; none for a character outside the alphabet, a length that is not a
    // multiple of four, or padding anywhere but at the end. Line breaks are not accepted either.
    static std::optional<Bytes> decode(std::string_view text);
};

} // namespace platform
