/*
 * Hashes a buffer with OpenSSL's one-shot functions, each writing into a result already sized to
 * its digest, and spells bytes out as hexadecimal. No state is kept between calls.
 */
#include "platform/text/Digest.h"

#include <openssl/sha.h>

namespace platform {

Bytes Digest::sha256(const void* data, std::size_t size)
{
    Bytes digest(SHA256_DIGEST_LENGTH);
    SHA256(static_cast<const unsigned char*>(data), size, digest.data());
    return digest;
}

Bytes Digest::sha1(const void* data, std::size_t size)
{
    Bytes digest(SHA_DIGEST_LENGTH);
    SHA1(static_cast<const unsigned char*>(data), size, digest.data());
    return digest;
}

std::string Digest::hex(const Bytes& bytes)
{
    static constexpr char mscDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        // The high four bits come first: 0x3a gives "3", then "a".
        text.push_back(mscDigits[byte >> 4]);
        text.push_back(mscDigits[byte & 0x0f]);
    }
    return text;
}

} // namespace platform
