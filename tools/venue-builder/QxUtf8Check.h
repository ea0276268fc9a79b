#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

// The builder copies the description's texts (names, the copyright line, the logo's text) into the bundle
// as they stand, and everything that reads them takes UTF-8: a description must be UTF-8 throughout. The
// JSON reader refuses other bytes without saying which entry holds them, so the description is read with
// each invalid sequence masked, and the entry that holds a mask is named.
class QxUtf8Check
{
public:
    // The offset of the first byte that does not start a well-formed UTF-8 sequence (overlong forms,
    // surrogates and code points beyond U+10FFFF are ill-formed); npos when the text is UTF-8.
    static std::size_t findInvalid(const std::string& text);
    // The code points of the text, each ill-formed byte as U+FFFD.
    static std::u32string decode(const std::string& text);
    // The text with each ill-formed sequence replaced by U+FFFF, a noncharacter that no text of a venue
    // holds; `masked` tells whether there was any.
    static std::string mask(const std::string& text, bool& masked);
    // The path of the first string or key under `root` that holds the mask, in the builder's notation
    // ("buildings[0].floors[1].name"); empty when none does.
    static std::string findMasked(const nlohmann::json& root);
};
