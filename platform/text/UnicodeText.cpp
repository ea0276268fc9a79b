/*
 * Trims, compares, capitalizes and searches UTF-8 text by way of ICU's UTF-16 strings. Comparing,
 * sort keys and searching all start from decomposed(), so that precomposed and combining spellings
 * of a text meet in one form. CaselessText also folds case, and its search checks each hit with
 * isBoundaryAt() to refuse matches that would split a character.
 */
#include "platform/text/UnicodeText.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <cstdlib>

namespace platform {

namespace {

const icu::Normalizer2& decomposition()
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    // ICU's data is linked in; without it nothing here could work at all.
    if (U_FAILURE(status) || !nfd)
        std::abort();
    return *nfd;
}

// Should normalizing fail, the text is returned as converted, not decomposed, so callers have
// something to work with.
icu::UnicodeString decomposed(std::string_view text)
{
    const icu::UnicodeString source =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString result = decomposition().normalize(source, status);
    return U_FAILURE(status) ? source : result;
}

std::string toUtf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

int32_t clusterBreak(UChar32 c)
{
    return u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
}

// Whether a user-perceived character ends between `before` and `after` (the rules that matter within a
// decomposed word: combining marks, joiners and Hangul syllables of jamo stay with what precedes them).
bool isCharacterBoundary(UChar32 before, UChar32 after)
{
    const int32_t a = clusterBreak(before);
    const int32_t b = clusterBreak(after);
    if (a == U_GCB_CR && b == U_GCB_LF)
        return false;
    if (b == U_GCB_EXTEND || b == U_GCB_ZWJ || b == U_GCB_SPACING_MARK)
        return false;
    if (a == U_GCB_PREPEND)
        return false;
    if (a == U_GCB_L && (b == U_GCB_L || b == U_GCB_V || b == U_GCB_LV || b == U_GCB_LVT))
        return false;
    // Keeps decomposed Hangul syllables whole: U+1112 U+1161 is found at the start of U+1112
    // U+1161 U+11AB, but the match would end between a V and a T, so it is refused.
    if ((a == U_GCB_LV || a == U_GCB_V) && (b == U_GCB_V || b == U_GCB_T))
        return false;
    if ((a == U_GCB_LVT || a == U_GCB_T) && b == U_GCB_T)
        return false;
    return true;
}

bool isBoundaryAt(const std::u16string& text, size_t index)
{
    // Both ends of the text count as boundaries. Returning here also keeps the reads at offset and
    // offset - 1 below inside the text.
    if (index == 0 || index >= text.size())
        return true;
    const char16_t* s = text.data();
    const auto length = static_cast<int32_t>(text.size());
    auto offset = static_cast<int32_t>(index);
    // A position inside a surrogate pair is never a boundary.
    if (U16_IS_TRAIL(s[offset]) && U16_IS_LEAD(s[offset - 1]))
        return false;
    // The macros join surrogate pairs into one code point and move the index they are given, hence
    // a separate copy of the offset for each direction.
    UChar32 after;
    int32_t next = offset;
    U16_NEXT(s, next, length, after);
    UChar32 before;
    int32_t previous = offset;
    U16_PREV(s, 0, previous, before);
    return isCharacterBoundary(before, after);
}

} // namespace

std::string trimmingSpaces(std::string_view text)
{
    // For "  a b " first is 2 and last is 4, so three characters remain: "a b". Once a non-space
    // is found here, the search from the end must find one too.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string trimmingWhitespaceAndNewlines(std::string_view text)
{
    const icu::UnicodeString source =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    int32_t start = 0;
    int32_t end = source.length();
    // Both loops move by whole code points. Text that is all white space brings start up to end
    // here, so the second loop does not run and the result is empty.
    while (start < end && u_isUWhiteSpace(source.char32At(start)))
        start = source.moveIndex32(start, 1);
    while (end > start) {
        const int32_t before = source.moveIndex32(end, -1);
        if (!u_isUWhiteSpace(source.char32At(before)))
            break;
        end = before;
    }
    return toUtf8(icu::UnicodeString(source, start, end - start));
}

int compareCanonically(std::string_view a, std::string_view b)
{
    // Plain UTF-16 unit order would put U+1F600, stored as D83D DE00, before U+FF01. Code-point
    // order puts it after, as the UTF-8 bytes of canonicalSortKey() do.
    const int order = decomposed(a).compareCodePointOrder(decomposed(b));
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::string canonicalSortKey(std::string_view text)
{
    // UTF-8's byte order is code-point order.
    return toUtf8(decomposed(text));
}

std::string capitalizingFirstCharacter(std::string_view text)
{
    if (text.empty())
        return {};
    const icu::UnicodeString source =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    const UChar32 first = source.char32At(0);
    // Two units when the character lies above U+FFFF, else one; the tail must start after both.
    // For "ßx" the head becomes "Ss" and the tail from index 1 is "x".
    const int32_t firstLength = U16_LENGTH(first);
    icu::UnicodeString head(first);
    // One character alone: its full title-case mapping, whatever the word rules would say.
    head.toTitle(nullptr, icu::Locale::getRoot(), U_TITLECASE_NO_LOWERCASE | U_TITLECASE_NO_BREAK_ADJUSTMENT);
    head.append(source, firstLength, source.length() - firstLength);
    return toUtf8(head);
}

CaselessText::CaselessText(std::string_view text)
{
    if (text.empty())
        return;
    // Folding may undo decomposition order (and decompose into new marks): decompose again after it.
    icu::UnicodeString folded = decomposed(text);
    folded.foldCase();
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString result = decomposition().normalize(folded, status);
    const icu::UnicodeString& chosen = U_FAILURE(status) ? folded : result;
    // The units are copied out, since the ICU string and its buffer end with this constructor.
    mFolded.assign(reinterpret_cast<const char16_t*>(chosen.getBuffer()), static_cast<size_t>(chosen.length()));
}

bool CaselessText::contains(const CaselessText& needle) const
{
    if (needle.mFolded.empty())
        return true;
    // Moves on by one unit after a refused hit, so that overlapping occurrences are tried as well.
    for (size_t at = mFolded.find(needle.mFolded); at != std::u16string::npos;
         at = mFolded.find(needle.mFolded, at + 1)) {
        // "cafe" is found at 0 in the decomposed "café", but index 4 lies between "e" and U+0301,
        // which is no boundary. "caf" ends at 3, before "e", and is accepted.
        if (isBoundaryAt(mFolded, at) && isBoundaryAt(mFolded, at + needle.mFolded.size()))
            return true;
    }
    return false;
}

bool containsIgnoringCase(std::string_view text, std::string_view needle)
{
    return CaselessText(text).contains(CaselessText(needle));
}

} // namespace platform
