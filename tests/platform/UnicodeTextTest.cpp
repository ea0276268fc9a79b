#include "platform/text/UnicodeText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using platform::CaselessText;

// "é" precomposed (U+00E9) and as "e" with a combining acute accent (U+0301).
#define QX_TEST_E_ACUTE "\xC3\xA9"
#define QX_TEST_E_COMBINING "e\xCC\x81"

TEST(UnicodeText, TrimmingRemovesSpacesOnlyAtBothEnds)
{
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"  cafe ", "cafe"},
        {"\tcafe", "\tcafe"},
        {" \tcafe\n ", "\tcafe\n"},
        {"   ", ""},
        {"", ""},
        {"a  b", "a  b"}, // no-break space (U+00A0) is not U+0020
        {"\xC2\xA0x ", "\xC2\xA0x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::trimmingSpaces(c.text), c.expected) << "[" << c.text << "]";
}

TEST(UnicodeText, TrimmingWhiteSpaceRemovesEveryKindOfBlankAtBothEndsOnly)
{
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {" \t\r\ncafe \n", "cafe"},
        // No-break space (U+00A0), ideographic space (U+3000) and line separator (U+2028) are white space.
        {"\xC2\xA0"
         "caf" QX_TEST_E_ACUTE "\xE3\x80\x80\xE2\x80\xA8",
         "caf" QX_TEST_E_ACUTE},
        {"a \n b", "a \n b"},
        {" \n\t ", ""},
        {"", ""},
        // A zero-width space (U+200B) is not white space: it stays.
        {"\xE2\x80\x8B"
         "x ",
         "\xE2\x80\x8B"
         "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::trimmingWhitespaceAndNewlines(c.text), c.expected) << "[" << c.text << "]";
}

TEST(UnicodeText, CaselessSearchKeepsDiacriticsAndCanonicalEquivalence)
{
    const struct
    {
        const char* text;
        const char* needle;
        bool found;
    } cases[] = {
        {"Caf" QX_TEST_E_ACUTE, "CAF", true},
        {"Caf" QX_TEST_E_ACUTE, "cafe", false},
        {"Caf" QX_TEST_E_ACUTE, "caf" QX_TEST_E_ACUTE, true},
        {"Caf" QX_TEST_E_ACUTE, "CAF" QX_TEST_E_COMBINING, true}, // the other canonical form of the same text
        {"Caf" QX_TEST_E_COMBINING, "caf" QX_TEST_E_ACUTE, true},
        {"Caf" QX_TEST_E_COMBINING, "cafe", false},     // a match may not end inside a character
        {"Caf" QX_TEST_E_COMBINING, "\xCC\x81", false}, // nor begin inside one
        {"cafeteria", "CAF", true},
        {"Caf" QX_TEST_E_ACUTE "s", "caf", true},
        {"The Bookshop", "b", true}, // anywhere, not only at the start of a word
        {"Gift shop", "b", false},
        {"Stra\xC3\x9F"
         "e",
         "STRASSE", true}, // full case folding
        {"\xC3\x85ngstr\xC3\xB6m", "\xC3\xA5NGSTR\xC3\x96M", true},
        {"\xEA\xB0\x81", "\xEA\xB0\x80", false}, // Hangul: a syllable is not a part of a longer one
        {"Zoo", "", true},
        {"", "a", false},
        {"a\tb", "\tB", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::containsIgnoringCase(c.text, c.needle), c.found) << c.text << " / " << c.needle;
        // The prepared form answers the same.
        EXPECT_EQ(CaselessText(c.text).contains(CaselessText(c.needle)), c.found) << c.text << " / " << c.needle;
    }
}

TEST(UnicodeText, ComparisonIsCodePointOrderUpToCanonicalEquivalence)
{
    EXPECT_LT(platform::compareCanonically("Zoo", "apple"), 0);
    EXPECT_GT(platform::compareCanonically("apple", "Zoo"), 0);
    EXPECT_EQ(platform::compareCanonically("Caf" QX_TEST_E_ACUTE, "Caf" QX_TEST_E_COMBINING), 0);
    EXPECT_LT(platform::compareCanonically("Cafe", "Caf" QX_TEST_E_ACUTE), 0);
    EXPECT_LT(platform::compareCanonically("Caf" QX_TEST_E_ACUTE, "Caff"), 0); // decomposed: 'e' < 'f'
    EXPECT_LT(platform::compareCanonically("", "a"), 0);
    EXPECT_EQ(platform::compareCanonically("", ""), 0);

    // The sort key orders as the comparison does.
    std::vector<std::string> names = {"apple", "Caf" QX_TEST_E_ACUTE, "Zoo", "Cafe", "Caff", "zoo", "Apple"};
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return platform::canonicalSortKey(a) < platform::canonicalSortKey(b);
    });
    EXPECT_EQ(names,
              (std::vector<std::string>{"Apple", "Cafe", "Caf" QX_TEST_E_ACUTE, "Caff", "Zoo", "apple", "zoo"}));
    EXPECT_EQ(platform::canonicalSortKey("Caf" QX_TEST_E_ACUTE),
              platform::canonicalSortKey("Caf" QX_TEST_E_COMBINING));
}

TEST(UnicodeText, CapitalisingChangesTheFirstCharacterOnly)
{
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"turn left", "Turn left"},
        {"Turn left", "Turn left"},
        {QX_TEST_E_ACUTE "tage 2", "\xC3\x89tage 2"},
        {"\xC3\x9F"
         "x",
         "Ssx"}, // ß has a two-letter title case
        {"\xC7\x86"
         "a",
         "\xC7\x85"
         "a"}, // dž takes its title-case form, not the upper-case one
        {"aBC dEF", "ABC dEF"},
        {" lift", " lift"},
        {"", ""},
        {"\xF0\x90\x90\xA8x", "\xF0\x90\x90\x80x"}, // a letter outside the basic plane (Deseret)
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::capitalizingFirstCharacter(c.text), c.expected) << c.text;
}

#undef QX_TEST_E_ACUTE
#undef QX_TEST_E_COMBINING
