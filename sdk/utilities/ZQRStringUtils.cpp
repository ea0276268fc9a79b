#include "sdk/utilities/ZQRStringUtils.h"

#include <locale.h>
#include <wctype.h>

namespace {

// The C library's Unicode case tables, without touching the program's own locale; null when the system
// has no UTF-8 locale (then only ASCII letters fold).
locale_t utf8Locale()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

// The code point at `at`, advancing it. A byte that starts no valid sequence stands for itself (offset
// beyond the Unicode range, so that it only ever equals the same byte).
char32_t nextCodePoint(std::string_view text, size_t& at)
{
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = lead < 0x80           ? 1
                    : (lead >> 5) == 0x6  ? 2
                    : (lead >> 4) == 0xE  ? 3
                    : (lead >> 3) == 0x1E ? 4
                                          : 0;
    if (length > 1 && at + length <= text.size()) {
        char32_t value = lead & (0x7F >> length);
        bool valid = true;
        for (size_t i = 1; i < length && valid; ++i) {
            valid = (byte(at + i) & 0xC0) == 0x80;
            value = (value << 6) | (byte(at + i) & 0x3F);
        }
        if (valid) {
            at += length;
            return value;
        }
    }
    ++at;
    return lead < 0x80 ? lead : 0x110000 + lead;
}

char32_t folded(char32_t c)
{
    if (c >= 0x110000)
        return c;
    if (const locale_t locale = utf8Locale())
        return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale));
    return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
}

} // namespace

bool ZQRStringUtils::hasPrefix(std::string_view text, std::string_view prefix, bool caseInsensitive)
{
    if (!caseInsensitive)
        return text.substr(0, prefix.size()) == prefix;
    if (prefix.empty())
        return false;
    size_t inText = 0;
    size_t inPrefix = 0;
    while (inPrefix < prefix.size()) {
        if (inText >= text.size())
            return false;
        if (folded(nextCodePoint(text, inText)) != folded(nextCodePoint(prefix, inPrefix)))
            return false;
    }
    return true;
}
