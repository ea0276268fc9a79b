#pragma once

#include "platform/runtime/Bytes.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Message digests (OpenSSL). Any thread.
class Digest
{
public:
    // 32 bytes.
    static Bytes sha256(const void* data, std::size_t size);
    static Bytes sha256(std::string_view text) { return sha256(text.data(), text.size()); }
    // 20 bytes.
    static Bytes sha1(const void* data, std::size_t size);
    static Bytes sha1(std::string_view text) { return sha1(text.data(), text.size()); }
    // Two lower-case hexadecimal digits per byte, in order.
    static std::string hex(const Bytes& bytes);
};

} // namespace platform
