#pragma once
#include <string>

// The layer's two digests of a text. Any thread.
class ZQRCryptography
{
public:
    // The name a map gets on disk and in the user defaults: sha256Base64SafeHashFor of the text.
    static std::string encrypt(const std::string& text);
    // sha1 of the text (the statistics upload's digest).
    static std::string encryptX(const std::string& text);
    // SHA-256 of the text's bytes up to its first NUL (UTF-8 as given), in base64 with "/" as "_", "+" as "-"
    // and no "=" padding: 43 characters that are safe in a file name and a URL.
    static std::string sha256Base64SafeHashFor(const std::string& text);
    // SHA-1 of the text's UTF-8 bytes as 40 lower-case hexadecimal digits.
    static std::string sha1(const std::string& text);
};
