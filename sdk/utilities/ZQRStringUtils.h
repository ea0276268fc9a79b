#pragma once
#include <string_view>

// Text tests the screens share. UTF-8 throughout. Any thread.
class ZQRStringUtils
{
public:
    ZQRStringUtils() = delete;

    // Whether `text` begins with `prefix`. Exact bytes when `caseInsensitive` is false (an empty prefix
    // then begins every text). With it true, letters match whatever their case (each character's lower
    // case form, by the Unicode tables of the C library), and an empty prefix begins nothing: it finds no
    // match of any length.
    static bool hasPrefix(std::string_view text, std::string_view prefix, bool caseInsensitive);
};
