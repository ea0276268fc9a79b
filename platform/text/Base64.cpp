/*
 * Converts between bytes and padded base64 with OpenSSL's block functions. Encoding cuts long
 * input into pieces and joins their texts; decoding checks length, alphabet and padding itself
 * before OpenSSL sees the text, and corrects the length afterwards.
 */
#include "platform/text/Base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>

namespace platform {

std::string Base64::encode(const void* data, std::size_t size)
{
    std::string text;
    const auto* bytes = static_cast<const unsigned char*>(data);
    // EVP_EncodeBlock takes an int length: long inputs go in pieces of whole three-byte groups.
    constexpr std::size_t mscPiece = 3u * 1024 * 1024;
    text.reserve((size + 2) / 3 * 4);
    for (std::size_t done = 0; done < size; done += mscPiece) {
        // Only the last piece can be shorter, so padding appears nowhere but at the end of the
        // joined text.
        const std::size_t length = std::min(mscPiece, size - done);
        // One more than the text needs, for the NUL that EVP_EncodeBlock writes but does not
        // count: a single byte takes 4 + 1.
        std::string piece((length + 2) / 3 * 4 + 1, '\0');
        const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(piece.data()), bytes + done,
                                            static_cast<int>(length));
        text.append(piece.data(), static_cast<std::size_t>(written));
    }
    return text;
}

std::optional<Bytes> Base64::decode(std::string_view text)
{
    if (text.size() % 4 != 0 || text.size() / 4 * 3 > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    std::size_t padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool inAlphabet =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (c == '=') {
            ++padding;
            continue;
        }
        // Padding only as the last one or two characters.
        if (!inAlphabet || padding > 0)
            return std::nullopt;
    }
    if (padding > 2)
        return std::nullopt;
    Bytes bytes(text.size() / 4 * 3);
    // Empty text is valid and gives empty bytes, not none.
    if (text.empty())
        return bytes;
    // For "YQ==" this returns 3; less the padding of 2, one byte remains.
    const int written = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
    if (written < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes.
    bytes.resize(static_cast<std::size_t>(written) - padding);
    return bytes;
}

} // namespace platform
