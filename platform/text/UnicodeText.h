#pragma once

#include <string>
#include <string_view>

namespace platform {

// Unicode text operations on UTF-8 strings, as user-facing text needs them (search boxes, lists sorted by
// name, sentences made of parts). Invalid UTF-8 sequences count as U+FFFD. Any thread.

// The text without U+0020 SPACE at either end; tabs, line breaks and other spaces stay.
std::string trimmingSpaces(std::string_view text);
// The text without white space of any kind (Unicode's White_Space: spaces, tabs, line breaks, no-break
// spaces ...) at either end; the inside stays.
std::string trimmingWhitespaceAndNewlines(std::string_view text);

// Compares in code-point order after canonical decomposition: canonically equivalent texts are equal, case
// counts (upper-case Latin letters come before lower-case ones) and no locale rule applies. Negative, zero or
// positive.
int compareCanonically(std::string_view a, std::string_view b);
// A key whose byte order is compareCanonically's order: sorting many texts builds each key once.
std::string canonicalSortKey(std::string_view text);

// The text with its first character replaced by its title-case form ("ßx" gives "Ssx"); the rest unchanged.
std::string capitalizingFirstCharacter(std::string_view text);

// A text prepared for searching without regard to case: canonically decomposed and case-folded once, so
// that one needle can be looked for in many texts cheaply.
class CaselessText
{
public:
    CaselessText() = default;
    explicit CaselessText(std::string_view text);

    bool empty() const { return mFolded.empty(); }
    // Whether `needle` occurs in this text, ignoring case but not diacritics: "CAF" is in "Café", "cafe" is
    // not, since a match must begin and end between whole user-perceived characters. Canonically equivalent
    // forms match. The empty needle is in every text.
    bool contains(const CaselessText& needle) const;

private:
    std::u16string mFolded;
};

// CaselessText(text).contains(CaselessText(needle)).
bool containsIgnoringCase(std::string_view text, std::string_view needle);

} // namespace platform
