/*
 * Makes text digests: a SHA-256 in a base64 spelling without "/", "+" or "=", and a SHA-1 in
 * hexadecimal. The two encrypt methods just forward to these; the results cannot be turned back
 * into the text.
 */
#include "sdk/utilities/ZQRCryptography.h"

#include "platform/text/Base64.h"
#include "platform/text/Digest.h"

#include <cstring>

std::string ZQRCryptography::encrypt(const std::string& text)
{
    return sha256Base64SafeHashFor(text);
}

std::string ZQRCryptography::encryptX(const std::string& text)
{
    return sha1(text);
}

std::string ZQRCryptography::sha256Base64SafeHashFor(const std::string& text)
{
    // The text ends at its first NUL, as a C string would.
    const std::string_view bytes(text.c_str(), std::strlen(text.c_str()));
    std::string encoded = platform::Base64::encode(platform::Digest::sha256(bytes));
    std::string safe;
    safe.reserve(encoded.size());
    for (char c : encoded) {
        // The 32 digest bytes encode to 44 characters, the last being padding, so 43 remain.
        if (c == '=')
            continue;
        safe.push_back(c == '/' ? '_' : c == '+' ? '-' : c);
    }
    return safe;
}

std::string ZQRCryptography::sha1(const std::string& text)
{
    return platform::Digest::hex(platform::Digest::sha1(text));
}
