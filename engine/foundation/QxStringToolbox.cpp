/*
 * Parses, formats and escapes text for the engine and builds the names of paged tiles. The
 * functions keep no state between calls; the tables they read are constant. Several of them are
 * thin covers over a private helper: both split forms go through splitInto, both hexToInt forms
 * through hexDigit, and both long encoders through encode. The vector parsers chain split and
 * toFloat, and tilePath joins the results of tileDirectory and tileKey after checking the limits
 * of both.
 */
#include "foundation/QxStringToolbox.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace QxStringToolbox {

// Formats into a stack buffer and copies it up to the first NUL, so a formatted zero character
// ends the result early.
std::string format(const char* format, ...)
{
    if (!format)
        return std::string();
    char buffer[16384];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

std::string toString(int value)
{
    return format("%d", value);
}

std::string toString(const QxVector<2, float>& value)
{
    return format("%.3f %.3f", value[0], value[1]);
}

std::string toString(const QxVector<3, float>& value)
{
    return format("%.3f %.3f %.3f", value[0], value[1], value[2]);
}

// Takes four bits at a time from the low end and inserts each digit in front: 0x1F yields "F",
// then "1F".
std::string toHex(unsigned value)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string result;
    for (; value != 0; value >>= 4)
        result.insert(result.begin(), digits[value & 0xF]);
    return result;
}

std::string urlEscape(const std::string& text)
{
    static const char kept[] = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        // strchr also finds the terminator of its string, so without the first test a NUL byte
        // would count as kept.
        if (c != '\0' && std::strchr(kept, c)) {
            result += c;
        } else {
            // The cast matters where char is signed: byte 0xE9 gives "%E9", whereas a
            // sign-extended value would print as "%FFFFFFE9" and be cut to "%FF" by this buffer.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", unsigned(static_cast<unsigned char>(c)));
            result += escaped;
        }
    }
    return result;
}

// Here i marks the start of the current sequence and end the position after its last accepted
// byte. For the bytes E2 82 41, the lead asks for two more, 82 is accepted and 41 is not: one
// replacement is written for E2 82, and 41 is then kept as "A".
std::string repairUtf8(const std::string& text)
{
    static const char replacement[] = "\xEF\xBF\xBD";
    std::string repaired;
    repaired.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            repaired += text[i++];
            continue;
        }
        // The continuation bytes a lead byte asks for, and the range of the first of them (which rules out
        // overlong forms, surrogates and values above U+10FFFF).
        int needed = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // Bytes 0x80 to 0xBF are continuations, 0xC0 and 0xC1 could only start overlong forms, and
        // 0xF5 upward would exceed U+10FFFF. For these needed stays 0 and the single byte is
        // replaced.
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2;
            // After 0xE0 a byte below 0xA0 would encode a value under 0x800, which fits in two
            // bytes; after 0xED a byte above 0x9F would form a surrogate.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        size_t end = i + 1;
        bool valid = needed > 0;
        for (int k = 0; valid && k < needed; ++k) {
            const auto byte = end < n ? static_cast<unsigned char>(text[end]) : 0;
            if (end >= n || byte < low || byte > high) {
                valid = false;
                break;
            }
            // Only the first continuation byte has a narrowed range; the later ones take the full
            // one.
            low = 0x80;
            high = 0xBF;
            ++end;
        }
        if (valid)
            repaired.append(text, i, end - i);
        else
            repaired += replacement;
        // A byte that failed the range test is not skipped but examined again as a possible lead.
        // As end is at least i + 1, the loop advances on every pass.
        i = end;
    }
    return repaired;
}

namespace {
// Calls add once per non-empty piece, in order. A separator at the very end leaves position at the
// text's size, so the last pass finds nothing and adds nothing.
template <class Add> void splitInto(const std::string& text, const std::string& separator, Add add)
{
    // An empty separator would be found at position itself and never move it, so the loop below
    // would not end.
    if (separator.empty()) {
        if (!text.empty())
            add(text);
        return;
    }
    size_t position = 0;
    for (;;) {
        const size_t found = text.find(separator, position);
        const size_t end = found == std::string::npos ? text.size() : found;
        if (end > position)
            add(text.substr(position, end - position));
        if (found == std::string::npos)
            return;
        position = found + separator.size();
    }
}
} // namespace

std::vector<std::string> split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> pieces;
    splitInto(text, separator, [&](std::string piece) { pieces.push_back(std::move(piece)); });
    return pieces;
}

void split(const std::string& text, const std::string& separator, std::list<std::string>& pieces)
{
    splitInto(text, separator, [&](std::string piece) { pieces.push_back(std::move(piece)); });
}

std::string join(const std::vector<std::string>& pieces, const std::string& separator)
{
    std::string result;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            result += separator;
        result += pieces[i];
    }
    return result;
}

std::vector<std::string> splitNumbers(const std::string& text)
{
    static const char numberChars[] = ".0123456789";
    std::vector<std::string> runs;
    size_t start = text.find_first_of(numberChars);
    while (start != std::string::npos) {
        size_t end = text.find_first_not_of(numberChars, start);
        if (end == std::string::npos)
            end = text.size();
        // The minus sign is not a run character, so it is picked up by looking one back: "3-4"
        // gives "3" and "-4".
        const size_t from = start > 0 && text[start - 1] == '-' ? start - 1 : start;
        runs.push_back(text.substr(from, end - from));
        start = text.find_first_of(numberChars, end);
    }
    return runs;
}

std::string replaceAll(const std::string& subject, const std::string& from, const std::string& to)
{
    // An empty pattern matches everywhere without advancing position, which would loop forever.
    if (from.empty())
        return subject;
    std::string result;
    size_t position = 0;
    // The search runs over the subject, not the result, so a replacement that contains the pattern
    // is not replaced again.
    for (size_t found; (found = subject.find(from, position)) != std::string::npos; position = found + from.size())
        result.append(subject, position, found - position).append(to);
    result.append(subject, position, std::string::npos);
    return result;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return prefix.size() <= text.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    return suffix.size() <= text.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

int indexOf(const std::string& text, const char* const names[], int count)
{
    // Null entries are skipped because comparing a std::string with a null pointer is undefined;
    // they still count in the index.
    for (int i = 0; i < count; ++i)
        if (names[i] && text == names[i])
            return i;
    return -1;
}

std::string getExtension(const std::string& path)
{
    // With the dot as last character, substr starts at the text's size, which is allowed and gives
    // "".
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

bool toBool(const std::string& text)
{
    return text == "true" || text == "1" || text == "on";
}

int toInt(const std::string& text)
{
    // strtol rather than atoi: atoi's result is undefined out of the int range.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // strtol saturates at the limits of long, so numbers too large even for that type still end up
    // clamped here.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

// atof follows the decimal point of the current C locale, so a locale with a decimal comma would
// read "1.5" as 1.
double toFloat(const std::string& text)
{
    return std::atof(text.c_str());
}

unsigned long parseHex(const std::string& text, int base)
{
    const char* digits = text.c_str();
    // Skipping the prefix by hand makes it acceptable in bases where strtoul would stop at the
    // "x".
    if (startsWith(text, "0x") || startsWith(text, "0X"))
        digits += 2;
    return std::strtoul(digits, nullptr, base);
}

namespace {
// The value 255 for an invalid character lies above any digit, which is how the checked hexToInt
// detects it.
uint32_t hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return uint32_t(c - '0');
    if (c >= 'A' && c <= 'F')
        return uint32_t(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return uint32_t(c - 'a' + 10);
    return 255;
}
} // namespace

// An invalid character overlays the digit before it: "1G" gives 0x10 | 0xFF, that is 255.
uint32_t hexToInt(const std::string& text)
{
    uint32_t value = 0;
    for (char c : text)
        value = (value << 4) | hexDigit(c);
    return value;
}

bool hexToInt(const std::string& text, uint32_t& value)
{
    if (text.empty() || text.size() > 8)
        return false;
    // Built in a local so that the caller's value changes only once the whole text has passed.
    uint32_t result = 0;
    for (char c : text) {
        const uint32_t digit = hexDigit(c);
        if (digit > 15)
            return false;
        result = (result << 4) | digit;
    }
    value = result;
    return true;
}

// Since split drops empty pieces, "1,,2,3" also counts as three numbers.
QxVector<3, float> toVec3(const std::string& text)
{
    const std::vector<std::string> pieces = split(text, ",");
    if (pieces.size() != 3)
        return QxVector<3, float>();
    return QxVector<3, float>(float(toFloat(pieces[0])), float(toFloat(pieces[1])), float(toFloat(pieces[2])));
}

QxVector<4, float> toVec4(const std::string& text)
{
    const std::vector<std::string> pieces = split(text, ",");
    if (pieces.size() != 4)
        return QxVector<4, float>();
    return QxVector<4, float>(float(toFloat(pieces[0])), float(toFloat(pieces[1])), float(toFloat(pieces[2])),
                              float(toFloat(pieces[3])));
}

namespace {
const char sBase32Digits[] = "abcdefghijklmnopqrstuvwxyz012345";
const char sBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Emits the remainder first, so the digits come out reversed from the usual order: 65 in base 32
// is 2 * 32 + 1 and gives "bc". The do loop makes 0 yield one digit.
std::string encode(long value, char (*digit)(int), long base)
{
    if (value < 0)
        return std::string();
    std::string result;
    do {
        result += digit(int(value % base));
        value /= base;
    } while (value != 0);
    return result;
}
} // namespace

char base32Digit(int value)
{
    return value >= 0 && value < 32 ? sBase32Digits[value] : '\0';
}

int base32Value(char digit)
{
    if (digit >= 'a' && digit <= 'z')
        return digit - 'a';
    if (digit >= '0' && digit <= '5')
        return digit - '0' + 26;
    return 0;
}

char base64Digit(int value)
{
    return value >= 0 && value < 64 ? sBase64Digits[value] : '\0';
}

int base64Value(char digit)
{
    if (digit >= 'A' && digit <= 'Z')
        return digit - 'A';
    if (digit >= 'a' && digit <= 'z')
        return digit - 'a' + 26;
    if (digit >= '0' && digit <= '9')
        return digit - '0' + 52;
    if (digit == '-')
        return 62;
    if (digit == '_')
        return 63;
    return 0;
}

std::string encodeBase32(long value)
{
    return encode(value, base32Digit, 32);
}

std::string encodeBase64(long value)
{
    return encode(value, base64Digit, 64);
}

namespace {
// Beyond level 28 the key of a tile no longer fits in a long.
constexpr int mscMaxKeyLevel = 28;
// tileDirectory shifts 1L by 2 * (maxLevel + 1), which is 62 at this limit; one level more would
// shift by 64, the full width of a 64-bit long.
constexpr int mscMaxDirectoryLevel = 30;

// The level must already be checked as non-negative and small enough, because the shift is
// undefined otherwise; both callers test it first.
bool isTileInLevel(int level, long x, long y)
{
    return x >= 0 && y >= 0 && x < (1L << level) && y < (1L << level);
}

bool isValidTile(int level, long x, long y, int maxLevel)
{
    return level >= 0 && level <= maxLevel && maxLevel <= mscMaxDirectoryLevel && isTileInLevel(level, x, y);
}
} // namespace

// The low six bits hold the level and the rest the row-major position: level 1, x 1, y 0 gives (1
// << 6) + 1 = 65, written "bc".
std::string tileKey(int level, long x, long y)
{
    if (level < 0 || level > mscMaxKeyLevel || !isTileInLevel(level, x, y))
        return std::string();
    return encodeBase32((((y << level) + x) << 6) + level);
}

std::string tileDirectory(int level, long x, long y, int maxLevel, int base)
{
    if (base < 2 || !isValidTile(level, x, y, maxLevel))
        return std::string();
    // The levels above this one hold (4^level - 1) / 3 tiles. Level 3, x 5, y 7 gives 21 + 56 + 5
    // = 82.
    const long index = ((1L << (2 * level)) - 1) / 3 + (y << level) + x;
    const long total = ((1L << (2 * (maxLevel + 1))) - 1) / 3;
    std::string result;
    long quotient = index / base;
    // The loop is driven by the total and not by the index, so all tiles of one maxLevel get the
    // same depth, with leading "00/" where needed. With maxLevel 3 and base 64 the total is 85,
    // which allows one pass, and index 82 gives "01/".
    for (long remaining = total / base; remaining != 0; remaining /= base) {
        result.insert(0, format("%02d/", int(quotient % base)));
        quotient /= base;
    }
    return result;
}

std::string tilePath(int level, long x, long y, int maxLevel, const std::string& suffix)
{
    // The key limit is tested here because tileDirectory accepts levels 29 and 30, for which
    // tileKey is empty; the path would then lack its key.
    if (level > mscMaxKeyLevel || !isValidTile(level, x, y, maxLevel))
        return std::string();
    return tileDirectory(level, x, y, maxLevel, 64) + tileKey(level, x, y) + suffix;
}

} // namespace QxStringToolbox
