/*
 * Pins down the results of the string helpers, edge cases included, mostly as tables of inputs and
 * expected outputs whose loops print the failing input. The helpers are called as free functions
 * on values, and the tests keep their data local, so they can run in any order. Many rows fix
 * lenient behaviour, such as a default result for unreadable text, which callers get without an
 * error. Changing such a row changes what existing input means.
 */
#include "foundation/QxStringToolbox.h"

#include <gtest/gtest.h>

#include <climits>
#include <list>
#include <string>
#include <vector>

namespace QxST = QxStringToolbox;

using Strings = std::vector<std::string>;

TEST(StringToolbox, ParsesScalarsByTheirOwnRules)
{
    struct BoolCase
    {
        const char* text;
        bool expected;
    };
    // The match is exact: case and surrounding spaces count, and unknown text is false, not an
    // error.
    const BoolCase bools[] = {{"true", true}, {"1", true}, {"on", true},   {"On", false},    {"TRUE", false},
                              {"yes", false}, {"", false}, {" on", false}, {"true ", false}, {"0", false}};
    for (const BoolCase& c : bools)
        EXPECT_EQ(QxST::toBool(c.text), c.expected) << '"' << c.text << '"';

    struct IntCase
    {
        const char* text;
        int expected;
    };
    // Leading spaces are skipped and reading stops at the first character that does not fit, so
    // "3.9" gives 3. Text without a number gives 0, and values out of range stop at the limits of
    // int.
    const IntCase ints[] = {{"42", 42},
                            {"  -17abc", -17},
                            {"+8", 8},
                            {"3.9", 3},
                            {"abc", 0},
                            {"", 0},
                            {"99999999999", INT_MAX},
                            {"-99999999999", INT_MIN}};
    for (const IntCase& c : ints)
        EXPECT_EQ(QxST::toInt(c.text), c.expected) << '"' << c.text << '"';

    struct FloatCase
    {
        const char* text;
        double expected;
    };
    // The expected values have exact binary forms, so comparing with EXPECT_EQ is sound.
    const FloatCase floats[] = {{"2.5", 2.5}, {" -1e3x", -1000.0}, {".5", 0.5}, {"abc", 0.0}, {"", 0.0}};
    for (const FloatCase& c : floats)
        EXPECT_EQ(QxST::toFloat(c.text), c.expected) << '"' << c.text << '"';

    struct HexCase
    {
        const char* text;
        int base;
        unsigned long expected;
    };
    // Despite the name, the base is the caller's choice. The "0x" prefix is skipped in base 10
    // too: "0x10" reads as 10 there. A prefix with no digits after it gives 0.
    const HexCase hexes[] = {{"0xff", 16, 255}, {"ff", 16, 255},  {"0x", 16, 0}, {"0XFFg", 16, 255},
                             {"123", 10, 123},  {"0x10", 10, 10}, {"zz", 16, 0}, {"", 16, 0}};
    for (const HexCase& c : hexes)
        EXPECT_EQ(QxST::parseHex(c.text, c.base), c.expected) << '"' << c.text << "\" base " << c.base;
}

TEST(StringToolbox, HexToIntKeepsItsLenientResultAndTheCheckedFormRejectsBadText)
{
    struct Case
    {
        const char* text;
        uint32_t lenient;
        bool valid;
        uint32_t checked;
    };
    // In the lenient form a bad character is OR-ed in as 0xFF: " 1" becomes 0xFF, then (0xFF * 16)
    // | 1 = 0xFF1. The checked form rejects bad characters, empty text and the nine-digit text
    // that would overflow 32 bits.
    const Case cases[] = {
        {"ff", 255, true, 255},
        {"FF8000", 0xFF8000, true, 0xFF8000},
        {"00000080", 0x80, true, 0x80},
        {"1G", 255, false, 0}, // (1 * 16) | 255
        {"g", 255, false, 0},
        {" 1", 0xFF1, false, 0},
        {"", 0, false, 0},
        {"123456789", 0x23456789, false, 0}, // the first digit is shifted out
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QxST::hexToInt(std::string(c.text)), c.lenient) << '"' << c.text << '"';
        // The marker value shows that a rejected text leaves the output variable untouched.
        uint32_t value = 0xDEADBEEF;
        EXPECT_EQ(QxST::hexToInt(c.text, value), c.valid) << '"' << c.text << '"';
        EXPECT_EQ(value, c.valid ? c.checked : 0xDEADBEEF) << '"' << c.text << '"';
    }
}

TEST(StringToolbox, VectorsNeedExactlyTheirComponentCount)
{
    struct Case
    {
        const char* text;
        QxVec3f expected;
    };
    // Empty pieces do not count as components, so "1,,2,3" still has three. With too few or too
    // many, the result is the default vector and not a partly filled one.
    const Case cases[] = {
        {"1,2,3", QxVec3f(1, 2, 3)}, {"1,,2,3", QxVec3f(1, 2, 3)}, {" 1.5, -2 ,3e1", QxVec3f(1.5f, -2, 30)},
        {"1,2", QxVec3f()},          {"1,2,3,4", QxVec3f()},       {"", QxVec3f()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QxST::toVec3(c.text), c.expected) << '"' << c.text << '"';

    EXPECT_EQ(QxST::toVec4("0.5,0.25,,0,1"), QxVec4f(0.5f, 0.25f, 0, 1));
    EXPECT_EQ(QxST::toVec4("1,2,3"), QxVec4f());
    EXPECT_EQ(QxST::toVec4("1,2,3,4,5"), QxVec4f());
}

TEST(StringToolbox, SplitDropsEmptyPiecesAndJoinPutsSeparatorsBetween)
{
    struct Case
    {
        const char* text;
        const char* separator;
        Strings expected;
    };
    // Separators at the ends or in a row produce no empty strings, so a text made only of
    // separators gives an empty list. An empty separator never splits and returns the text whole.
    const Case cases[] = {
        {"a,,b,", ",", {"a", "b"}},
        {"", ",", {}},
        {",,,", ",", {}},
        {"abc", ",", {"abc"}},
        {"a--b--", "--", {"a", "b"}},
        {"a-b", "", {"a-b"}},
        {"one two", " ", {"one", "two"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QxST::split(c.text, c.separator), c.expected)
            << '"' << c.text << "\" at \"" << c.separator << '"';
        // This overload adds to the container it is given: the element already there must survive
        // in front of the new pieces.
        std::list<std::string> appended{"first"};
        QxST::split(c.text, c.separator, appended);
        Strings expected{"first"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(Strings(appended.begin(), appended.end()), expected);
    }

    EXPECT_EQ(QxST::join({"a", "b"}, ", "), "a, b");
    EXPECT_EQ(QxST::join({"a"}, ", "), "a");
    EXPECT_EQ(QxST::join({}, ", "), "");
    // join() keeps empty pieces although split() drops them, so splitting a joined list need not
    // give the list back.
    EXPECT_EQ(QxST::join({"", ""}, ","), ",");
}

TEST(StringToolbox, SplitNumbersKeepsAMinusDirectlyBeforeANumber)
{
    struct Case
    {
        const char* text;
        Strings expected;
    };
    // Anything that is not part of a number separates. A minus belongs to the number only when it
    // touches it: "1-2" is 1 and -2, not a subtraction, "--4" keeps just the inner minus, and the
    // lone one in "abc - x" is dropped.
    const Case cases[] = {
        {"1 2.5 -3", {"1", "2.5", "-3"}},
        {"x -1.5,2", {"-1.5", "2"}},
        {"translate(1,-2,3)", {"1", "-2", "3"}},
        {"1-2", {"1", "-2"}},
        {"--4", {"-4"}},
        {"abc - x", {}},
        {"7", {"7"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QxST::splitNumbers(c.text), c.expected) << '"' << c.text << '"';
}

TEST(StringToolbox, TextTestsAndLookups)
{
    struct AffixCase
    {
        const char* text;
        const char* affix;
        bool starts;
        bool ends;
    };
    // An empty affix matches any text, even an empty one, and an affix longer than the text never
    // matches.
    const AffixCase affixes[] = {{"abc", "", true, true},    {"abc", "ab", true, false},
                                 {"abc", "bc", false, true}, {"abc", "abcd", false, false},
                                 {"", "", true, true},       {"abc", "abc", true, true},
                                 {"", "a", false, false}};
    for (const AffixCase& c : affixes) {
        EXPECT_EQ(QxST::startsWith(c.text, c.affix), c.starts) << '"' << c.text << "\" / \"" << c.affix << '"';
        EXPECT_EQ(QxST::endsWith(c.text, c.affix), c.ends) << '"' << c.text << "\" / \"" << c.affix << '"';
    }

    const char* const names[] = {"none", "linear", "cubic"};
    // The last argument is the number of names to search. With 2, "cubic" at index 2 lies outside
    // the range and is not found. The comparison is case sensitive, and -1 means no match.
    EXPECT_EQ(QxST::indexOf("linear", names, 3), 1);
    EXPECT_EQ(QxST::indexOf("cubic", names, 3), 2);
    EXPECT_EQ(QxST::indexOf("Linear", names, 3), -1);
    EXPECT_EQ(QxST::indexOf("cubic", names, 2), -1);

    // The extension is whatever follows the last dot, with no regard for slashes, so a dot in a
    // directory name counts. Text without a dot comes back whole, so a caller cannot take an empty
    // result as the sign of a missing extension.
    EXPECT_EQ(QxST::getExtension("a/b.c/d"), "c/d");
    EXPECT_EQ(QxST::getExtension("model.tar.gz"), "gz");
    EXPECT_EQ(QxST::getExtension("noext"), "noext");
    EXPECT_EQ(QxST::getExtension("dot."), "");

    // The search runs from left to right without overlaps: the first two letters of "aaa" become
    // "b" and the third stays. It goes on behind the inserted text, otherwise replacing "x" by
    // "xx" would never end. An empty pattern changes nothing.
    EXPECT_EQ(QxST::replaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(QxST::replaceAll("a.b.c", ".", "::"), "a::b::c");
    EXPECT_EQ(QxST::replaceAll("xx", "x", "xx"), "xxxx");
    EXPECT_EQ(QxST::replaceAll("abc", "", "x"), "abc");
}

TEST(StringToolbox, FormatsNumbersAndEscapes)
{
    struct EscapeCase
    {
        // A std::string and not a char pointer, because one row holds a NUL that would end a C
        // string.
        std::string text;
        const char* expected;
    };
    // Bytes other than ASCII letters and digits are escaped, with upper-case hex digits. This
    // covers "-", "_", "." and "~" as well, which URLs would allow in clear. Escaping goes byte by
    // byte, so a two-byte character becomes two escapes, and invalid UTF-8 passes through the same
    // way.
    const EscapeCase escapes[] = {
        {"a b", "a%20b"},
        {"\n", "%0A"},
        {std::string("\0", 1), "%00"},
        {"Az09", "Az09"},
        {"-_.~/", "%2D%5F%2E%7E%2F"},
        {"\xC3\xA9\xFF", "%C3%A9%FF"},
        {"", ""},
    };
    for (const EscapeCase& c : escapes)
        EXPECT_EQ(QxST::urlEscape(c.text), c.expected);

    struct HexCase
    {
        unsigned value;
        const char* expected;
    };
    // No leading zeros are written, so zero has no digits at all and yields an empty string.
    const HexCase hexes[] = {{0, ""}, {255, "FF"}, {16, "10"}, {0x1A2B, "1A2B"}, {0xFFFFFFFFu, "FFFFFFFF"}};
    for (const HexCase& c : hexes)
        EXPECT_EQ(QxST::toHex(c.value), c.expected);

    EXPECT_EQ(QxST::toString(-12), "-12");
    EXPECT_EQ(QxST::toString(QxVec2f(1, -2.5f)), "1.000 -2.500");
    EXPECT_EQ(QxST::toString(QxVec3f(0.1234f, 2, 3.25f)), "0.123 2.000 3.250");
    EXPECT_EQ(QxST::format("%d-%s", 7, "x"), "7-x");
    // Longer results are cut without an error: 16383 characters and the closing NUL make 16384
    // bytes.
    EXPECT_EQ(QxST::format("%s", std::string(20000, 'z').c_str()), std::string(16383, 'z'));
}

TEST(StringToolbox, TileNamesEncodeLevelAndPosition)
{
    // Digits are written lowest first: 32 is 0 + 1 * 32 and gives "ab", not "ba". Negative numbers
    // give an empty string.
    EXPECT_EQ(QxST::encodeBase32(0), "a");
    EXPECT_EQ(QxST::encodeBase32(31), "5");
    EXPECT_EQ(QxST::encodeBase32(32), "ab");
    EXPECT_EQ(QxST::encodeBase64(63), "_");
    EXPECT_EQ(QxST::encodeBase64(64), "AB");
    EXPECT_EQ(QxST::encodeBase32(-1), "");
    EXPECT_EQ(QxST::base32Value('5'), 31);
    // A character outside the alphabet counts as 0, the same as the first digit, so callers cannot
    // detect it from the value.
    EXPECT_EQ(QxST::base32Value('!'), 0);
    EXPECT_EQ(QxST::base64Value('-'), 62);
    EXPECT_EQ(QxST::base64Digit(64), '\0');

    struct Case
    {
        int level;
        long x, y;
        int maxLevel;
        const char* key;
        const char* path;
    };
    // Index among all tiles, total tile count: (3,5,7) is tile 21 + 56 + 5 = 82 of 85, so one directory digit
    // 82 / 64 = 1; (8,255,255) is the last of 87381 tiles, two digits.
    const Case cases[] = {
        {0, 0, 0, 2, "a", "a.bin"},
        {1, 1, 0, 1, "bc", "bc.bin"},
        {3, 5, 7, 3, "d0d", "01/d0d.bin"},
        {5, 31, 31, 5, "f45b", "21/f45b.bin"},
        {8, 255, 255, 8, "i455d", "21/21/i455d.bin"},
        {-1, 0, 0, 2, "", ""},
        {2, 4, 0, 2, "", ""},
        {3, 0, 0, 2, "d", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QxST::tileKey(c.level, c.x, c.y), c.key) << c.level << " " << c.x << " " << c.y;
        EXPECT_EQ(QxST::tilePath(c.level, c.x, c.y, c.maxLevel, ".bin"), c.path)
            << c.level << " " << c.x << " " << c.y;
    }
    // Base 4: tile 5 + 4 + 3 = 12 of 21 is 0 3 0 in base 4, the lowest digit left to the key.
    EXPECT_EQ(QxST::tileDirectory(2, 3, 1, 2, 4), "00/03/");
}

// Labels show text from bundles and hosts, which may be cut inside a character or not UTF-8 at all: each
// maximal invalid part becomes one U+FFFD, and nothing is read past the text.
TEST(StringToolbox, RepairsInvalidUtf8WithReplacementCharacters)
{
    // U+FFFD in UTF-8.
    const std::string r = "\xEF\xBF\xBD";
    struct Case
    {
        const char* what;
        std::string text;
        std::string expected;
    };
    // A start that could still have become a character is replaced as one: F0 9F 98 gives one
    // mark. In E0 80 AF the second byte is already not allowed after E0, so each of the three
    // bytes gets its own. Some literals are split before the "a", because a hex escape would
    // otherwise take that letter in as another digit.
    const Case cases[] = {
        {"empty", "", ""},
        {"valid, one to four bytes a character", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"NUL is a character", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"lead byte at the end", "ab\xC3", "ab" + r},
        {"three-byte character cut after two", "ab\xE2\x82", "ab" + r},
        {"four-byte character cut after three", "\xF0\x9F\x98", r},
        {"cut character before a valid one",
         "\xE2\x82"
         "a",
         r + "a"},
        {"stray continuation bytes",
         "\x80\xBF"
         "a",
         r + r + "a"},
        {"bytes that never start a character", "\xFE\xFF\xC0\xC1\xF5", r + r + r + r + r},
        {"overlong forms", "\xC0\xAF\xE0\x80\xAF", r + r + r + r + r},
        {"surrogate", "\xED\xA0\x80", r + r + r},
        {"above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"largest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"lead byte followed by ASCII",
         "\xE2"
         "ab",
         r + "ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QxST::repairUtf8(c.text), c.expected) << c.what;
}
