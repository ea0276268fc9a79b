/*
 * Checks, decodes and masks UTF-8 text, and finds masked text in a JSON tree. Checking, decoding
 * and masking step through the bytes with the same sequence test, so they agree on what is
 * ill-formed. The mask is itself well-formed, so a masked text can be parsed as JSON and the
 * search then gives the path of the entry that held the bad bytes.
 */
#include "QxUtf8Check.h"

#include <nlohmann/json.hpp>

namespace {

const char* const mscMask = "\xEF\xBF\xBF";

// The length of the well-formed sequence at `i` (RFC 3629), or 0.
std::size_t sequenceLength(const std::string& text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // The second byte's range excludes overlong forms, surrogates and code points past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 could only begin overlong forms, and 80 to BF only continue a sequence, so they
    // fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 80 would encode a value below U+0800, and ED A0 would begin the surrogates at U+D800.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length is tested first, so a sequence cut off by the end of the text is refused before
    // its missing bytes are read.
    if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    return length;
}

std::string join(const std::string& where, const std::string& key)
{
    return where.empty() ? key : where + "." + key;
}

bool holdsMask(const std::string& text)
{
    return text.find(mscMask) != std::string::npos;
}

// Searches depth first and extends the path on the way down; the first hit ends the search.
std::string findIn(const nlohmann::json& value, const std::string& where)
{
    if (value.is_string())
        return holdsMask(value.get_ref<const std::string&>()) ? where : std::string();
    if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            if (std::string found = findIn(value[i], where + "[" + std::to_string(i) + "]"); !found.empty())
                return found;
    } else if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            // The key is tested before its value, and the path returned for it contains the mask.
            if (holdsMask(key))
                return join(where, key);
            if (std::string found = findIn(member, join(where, key)); !found.empty())
                return found;
        }
    }
    return {};
}

} // namespace

std::size_t QxUtf8Check::findInvalid(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequenceLength(text, i);
        if (length == 0)
            return i;
        i += length;
    }
    return std::string::npos;
}

std::u32string QxUtf8Check::decode(const std::string& text)
{
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequenceLength(text, i);
        if (length == 0) {
            out += U'\uFFFD';
            // Only one byte is skipped, so E2 82 41 gives two U+FFFD and then 'A'.
            ++i;
            continue;
        }
        // The lead byte keeps 7, 5, 4 or 3 bits; each continuation byte 6.
        static const unsigned char scLeadMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
        // E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        char32_t code = static_cast<unsigned char>(text[i]) & scLeadMask[length];
        for (std::size_t k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out += code;
        i += length;
    }
    return out;
}

std::string QxUtf8Check::mask(const std::string& text, bool& masked)
{
    masked = findInvalid(text) != std::string::npos;
    if (!masked)
        return text;
    std::string out;
    out.reserve(text.size() + 8);
    bool inRun = false;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequenceLength(text, i);
        if (length == 0) {
            // One mask for each run of ill-formed bytes.
            if (!inRun)
                out += mscMask;
            inRun = true;
            ++i;
            continue;
        }
        // A well-formed sequence ends the run, so bad bytes after it get a mask of their own.
        inRun = false;
        out.append(text, i, length);
        i += length;
    }
    return out;
}

std::string QxUtf8Check::findMasked(const nlohmann::json& root)
{
    return findIn(root, "");
}
