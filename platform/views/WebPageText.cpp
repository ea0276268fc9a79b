/*
 * Turns the HTML of a page into plain text with line breaks and a list of its style sheets, and
 * finds the text colour that CSS gives to the body. fromHtml makes one forward pass: readTag cuts
 * out tags, decodeEntity handles character references, and a TextBuilder gathers the text. It
 * fetches nothing: linked sheets are returned as addresses beside the inline CSS, in page order.
 * bodyColorFromStyle works apart from that pass, on CSS text handed to it, and relies on
 * parseColor. Names are lower-cased as they are read, so the comparisons use lower-case literals.
 * Unclosed constructs run to the end of the input.
 */
#include "platform/views/WebPageText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string_view>
#include <utility>

namespace platform {

namespace webpagetext {

// Works byte by byte and keeps the length, so a position found in the result is valid in the
// original too; bodyColorFromStyle depends on that. The unsigned char parameter matters because
// std::tolower is undefined for negative values, which UTF-8 bytes can be where char is signed.
std::string lowered(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return result;
}

// A fixed set rather than std::isspace, so the locale has no say. The bytes of a no-break space
// (0xC2 0xA0) are not in it, so that space is never collapsed or trimmed.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Returns a view into the caller's characters, not a copy: they must outlive the result. Text of
// white space alone gives an empty view.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Takes the shortest UTF-8 form for the code; the lead byte tells the length and each later byte
// carries six bits. For example 0xA9 is below 0x800 and becomes 0xC2 0xA9, and 0x2014 becomes 0xE2
// 0x80 0x94.
void appendUtf8(std::string& out, std::uint32_t code)
{
    // What a browser shows for a character reference that names no character.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The entity at `text` (which starts with '&') decoded into `out`; how many bytes it took, 0 when it is no
// entity this page reader knows (the '&' is then text).
size_t decodeEntity(std::string_view text, std::string& out)
{
    // The text goes on to the end of the page, so the next ';' may belong to something else
    // entirely. The limits allow a body of 1 to 11 characters between '&' and ';', which also
    // makes body[0] valid below.
    const size_t end = text.find(';');
    if (end == std::string_view::npos || end < 2 || end > 12)
        return 0;
    const std::string_view body = text.substr(1, end - 1);
    if (body[0] == '#') {
        const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
        const std::string_view digits = body.substr(hex ? 2 : 1);
        if (digits.empty())
            return 0;
        std::uint32_t code = 0;
        for (const char c : digits) {
            const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
            if (!digit && !(hex && std::isxdigit(static_cast<unsigned char>(c))))
                return 0;
            const std::uint32_t value = digit ? std::uint32_t(c - '0') : std::uint32_t(std::tolower(c) - 'a' + 10);
            // Capped at one past the last code point after every digit, so a long number cannot
            // wrap round to a valid character: the largest step, 0x110000 * 16 + 15, still fits 32
            // bits. appendUtf8 then turns the capped value into U+FFFD.
            code = std::min<std::uint32_t>(code * (hex ? 16 : 10) + value, 0x110000);
        }
        appendUtf8(out, code);
        return end + 1;
    }
    static const std::array<std::pair<std::string_view, std::uint32_t>, 12> names = {{{"amp", '&'},
                                                                                      {"lt", '<'},
                                                                                      {"gt", '>'},
                                                                                      {"quot", '"'},
                                                                                      {"apos", '\''},
                                                                                      {"nbsp", 0xA0},
                                                                                      {"copy", 0xA9},
                                                                                      {"reg", 0xAE},
                                                                                      {"deg", 0xB0},
                                                                                      {"ndash", 0x2013},
                                                                                      {"mdash", 0x2014},
                                                                                      {"hellip", 0x2026}}};
    // The comparison is exact in case, unlike that of tags: "&amp;" is decoded, while "&AMP;"
    // returns 0 and stays text.
    for (const auto& [name, code] : names) {
        if (body == name) {
            appendUtf8(out, code);
            return end + 1;
        }
    }
    return 0;
}

// Expects a lower-case name, as readTag delivers it. An element not listed here, such as span or
// td, leaves the text running on without a break.
bool isBlockElement(const std::string& name)
{
    static const std::array<std::string_view, 33> blocks = {
        "address",  "article",    "aside",   "blockquote", "body", "dd", "div",  "dl",  "dt",
        "fieldset", "figcaption", "figure",  "footer",     "form", "h1", "h2",   "h3",  "h4",
        "h5",       "h6",         "header",  "hr",         "html", "li", "main", "nav", "ol",
        "p",        "pre",        "section", "table",      "tr",   "ul"};
    return std::find(blocks.begin(), blocks.end(), name) != blocks.end();
}

// Collapses white space as it goes and breaks lines for block elements.
class TextBuilder
{
public:
    // White space is only noted here and written before the next visible character, so a run of it
    // gives one space, and none at the start of the text or of a line. The note outlives the call:
    // "a " followed by "b" from another element gives "a b".
    void addText(std::string_view text)
    {
        for (const char c : text) {
            if (isSpace(c)) {
                mPendingSpace = true;
                continue;
            }
            if (mPendingSpace && !mText.empty() && mText.back() != '\n')
                mText += ' ';
            mPendingSpace = false;
            mText += c;
        }
    }
    // Does nothing at the start of the text or right after a line break, so the closing and
    // opening tags in "<p>a</p><p>b</p>" give a single break between a and b.
    void breakBlock()
    {
        mPendingSpace = false;
        if (!mText.empty() && mText.back() != '\n')
            mText += '\n';
    }
    // Adds its break unconditionally, so two in a row leave an empty line.
    void breakLine()
    {
        mPendingSpace = false;
        mText += '\n';
    }
    // Drops the breaks left by the last closing tags; a space still pending was never written. The
    // text is moved out, so this is the last call on a builder.
    std::string take()
    {
        while (!mText.empty() && mText.back() == '\n')
            mText.pop_back();
        return std::move(mText);
    }

private:
    // Never ends in a collapsed space, since a space is written only together with the character
    // after it. That is why breakBlock and take need to look for '\n' alone.
    std::string mText;
    bool mPendingSpace = false;
};

// One tag as readTag fills it, with its name and attribute keys in lower case and attribute values
// as written. Start each tag with a fresh object: readTag sets mClosing but never clears it, and
// appends to the attributes.
struct Tag
{
    std::string mName;
    bool mClosing = false;
    std::vector<std::pair<std::string, std::string>> mAttributes;

    // The first of duplicate attributes wins. An absent attribute and an empty one look the same,
    // and the name must be given in lower case.
    std::string attribute(const std::string& name) const
    {
        for (const auto& [key, value] : mAttributes)
            if (key == name)
                return value;
        return {};
    }
};

// Reads the tag at html[pos] == '<'; returns the position after its '>' (the end of the text when unclosed).
size_t readTag(const std::string& html, size_t pos, Tag& tag)
{
    size_t i = pos + 1;
    if (i < html.size() && html[i] == '/') {
        tag.mClosing = true;
        ++i;
    }
    const size_t nameStart = i;
    while (i < html.size() && (std::isalnum(static_cast<unsigned char>(html[i])) || html[i] == '-'))
        ++i;
    // Empty for something like "</>"; the caller then ignores the tag, but the position still
    // moves past it.
    tag.mName = lowered(std::string_view(html).substr(nameStart, i - nameStart));
    while (i < html.size() && html[i] != '>') {
        if (isSpace(html[i]) || html[i] == '/') {
            ++i;
            continue;
        }
        const size_t keyStart = i;
        while (i < html.size() && !isSpace(html[i]) && html[i] != '=' && html[i] != '>' && html[i] != '/')
            ++i;
        std::string key = lowered(std::string_view(html).substr(keyStart, i - keyStart));
        std::string value;
        // White space may stand on both sides of '='. When no '=' follows, as in "disabled
        // href=x", the next attribute begins here and this one keeps an empty value.
        while (i < html.size() && isSpace(html[i]))
            ++i;
        if (i < html.size() && html[i] == '=') {
            ++i;
            while (i < html.size() && isSpace(html[i]))
                ++i;
            if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
                const char quote = html[i++];
                // A '>' or white space inside the quotes belongs to the value. Without a closing
                // quote, find gives npos and the minimum turns it into the end of the page, before
                // the addition below could overflow.
                const size_t close = std::min(html.find(quote, i), html.size());
                value = html.substr(i, close - i);
                i = std::min(close + 1, html.size());
            } else {
                const size_t valueStart = i;
                // A '/' does not end an unquoted value, so href=a/b.css is read whole.
                while (i < html.size() && !isSpace(html[i]) && html[i] != '>')
                    ++i;
                value = html.substr(valueStart, i - valueStart);
            }
        }
        // The key is empty only when an '=' stands where a name should start; the value read after
        // it is dropped.
        if (!key.empty())
            tag.mAttributes.emplace_back(std::move(key), std::move(value));
        else if (i < html.size() && html[i] != '>')
            ++i;
    }
    return std::min(i + 1, html.size());
}

// Where the raw text of an element (script, style, title) ends: at its closing tag, found without regard to
// case, or at the end of the page.
size_t rawTextEnd(const std::string& html, size_t from, const std::string& name)
{
    // The name must be in lower case, as only the page's side is lowered for the comparison.
    const std::string closing = "</" + name;
    for (size_t at = html.find("</", from); at != std::string::npos; at = html.find("</", at + 2)) {
        if (lowered(std::string_view(html).substr(at, closing.size())) != closing)
            continue;
        // The name must end here too: "</styles>" does not close a style element, while "</STYLE
        // >" does.
        const size_t after = at + closing.size();
        if (after >= html.size() || isSpace(html[after]) || html[after] == '>' || html[after] == '/')
            return at;
    }
    return html.size();
}

// Looks for a whole word in a list separated by white space: "Alternate StyleSheet" has the token
// "stylesheet", "stylesheets" has not. Only the list is lowered, so the token must be in lower
// case.
bool hasToken(const std::string& list, const std::string& token)
{
    const std::string lower = lowered(list);
    size_t i = 0;
    while (i < lower.size()) {
        while (i < lower.size() && isSpace(lower[i]))
            ++i;
        const size_t start = i;
        while (i < lower.size() && !isSpace(lower[i]))
            ++i;
        if (lower.compare(start, i - start, token) == 0 && i - start == token.size())
            return true;
    }
    return false;
}

// Understands hex colours of 3, 4, 6 or 8 digits and the names in the table. Anything else, such
// as rgb(...), gives no value, which bodyColorFromStyle takes as leaving the earlier colour in
// place.
std::optional<Color> parseColor(std::string_view value)
{
    const std::string text = lowered(trimmed(value));
    if (!text.empty() && text[0] == '#') {
        // The digits are checked before use because std::stoi throws on text that is no number.
        const std::string digits = text.substr(1);
        if (digits.empty() ||
            !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isxdigit(c) != 0; }))
            return std::nullopt;
        // Alpha starts at 1 and is replaced only when a fourth component is present. A short digit
        // counts double: in "#fa0" the a is 10 * 17 = 170, the same as "aa".
        std::array<double, 4> components = {0.0, 0.0, 0.0, 1.0};
        if (digits.size() == 3 || digits.size() == 4) {
            for (size_t k = 0; k < digits.size(); ++k)
                components[k] = double(std::stoi(digits.substr(k, 1), nullptr, 16) * 17) / 255.0;
        } else if (digits.size() == 6 || digits.size() == 8) {
            for (size_t k = 0; k < digits.size() / 2; ++k)
                components[k] = double(std::stoi(digits.substr(2 * k, 2), nullptr, 16)) / 255.0;
        } else {
            return std::nullopt;
        }
        return Color{components[0], components[1], components[2], components[3]};
    }
    static const std::array<std::pair<std::string_view, std::uint32_t>, 19> names = {{{"black", 0x000000},
                                                                                      {"white", 0xffffff},
                                                                                      {"red", 0xff0000},
                                                                                      {"green", 0x008000},
                                                                                      {"blue", 0x0000ff},
                                                                                      {"gray", 0x808080},
                                                                                      {"grey", 0x808080},
                                                                                      {"silver", 0xc0c0c0},
                                                                                      {"maroon", 0x800000},
                                                                                      {"purple", 0x800080},
                                                                                      {"fuchsia", 0xff00ff},
                                                                                      {"lime", 0x00ff00},
                                                                                      {"olive", 0x808000},
                                                                                      {"yellow", 0xffff00},
                                                                                      {"navy", 0x000080},
                                                                                      {"teal", 0x008080},
                                                                                      {"aqua", 0x00ffff},
                                                                                      {"orange", 0xffa500},
                                                                                      {"transparent", 0}}};
    for (const auto& [name, rgb] : names) {
        if (text == name)
            return Color{double((rgb >> 16) & 0xff) / 255.0, double((rgb >> 8) & 0xff) / 255.0,
                         double(rgb & 0xff) / 255.0, name == "transparent" ? 0.0 : 1.0};
    }
    return std::nullopt;
}

} // namespace webpagetext

WebPageText WebPageText::fromHtml(const std::string& html)
{
    using namespace webpagetext;
    WebPageText page;
    TextBuilder text;
    size_t i = 0;
    // Every branch must move i forward, or the loop would not end.
    while (i < html.size()) {
        const char c = html[i];
        if (c == '&') {
            std::string decoded;
            const size_t taken = decodeEntity(std::string_view(html).substr(i), decoded);
            // Decoded characters take the same way as plain text, so a reference to an ordinary
            // space collapses with its neighbours. An unknown reference adds only its '&', and the
            // rest is read as text in the next round.
            text.addText(taken > 0 ? std::string_view(decoded) : std::string_view("&"));
            i += taken > 0 ? taken : 1;
            continue;
        }
        // A '<' before anything else is text, as in "a < b".
        const bool tagStart = c == '<' && i + 1 < html.size() &&
                              (std::isalpha(static_cast<unsigned char>(html[i + 1])) || html[i + 1] == '/' ||
                               html[i + 1] == '!' || html[i + 1] == '?');
        if (!tagStart) {
            // The search starts one character on, because the current one may itself be a '<' that
            // starts no tag; it is then taken as text.
            const size_t next = std::min(html.find_first_of("<&", i + 1), html.size());
            text.addText(std::string_view(html).substr(i, next - i));
            i = next;
            continue;
        }
        // Must come before the more general '!' case, which stops at the first '>' and would let
        // the rest of "<!-- a > b -->" into the text.
        if (html.compare(i, 4, "<!--") == 0) {
            const size_t end = html.find("-->", i + 4);
            i = end == std::string::npos ? html.size() : end + 3;
            continue;
        }
        if (html[i + 1] == '!' || html[i + 1] == '?') {
            const size_t end = html.find('>', i);
            i = end == std::string::npos ? html.size() : end + 1;
            continue;
        }
        Tag tag;
        i = readTag(html, i, tag);
        if (tag.mName.empty())
            continue;
        // The content of these elements is passed over whole, since a '<' or '&' in it is not
        // markup. None of it reaches the text; only that of style is kept.
        if (!tag.mClosing && (tag.mName == "script" || tag.mName == "style" || tag.mName == "title")) {
            const size_t end = rawTextEnd(html, i, tag.mName);
            if (tag.mName == "style")
                page.mStyles.push_back({false, html.substr(i, end - i)});
            // From the start of the closing tag to just past its '>'. If that is missing, the
            // minimum makes the result the end of the page.
            i = end < html.size() ? std::min(html.find('>', end), html.size() - 1) + 1 : end;
            continue;
        }
        if (tag.mName == "br") {
            text.breakLine();
        } else if (isBlockElement(tag.mName)) {
            // Opening and closing tags both break, so the text after a block is parted from it as
            // well.
            text.breakBlock();
        } else if (!tag.mClosing && tag.mName == "link" && hasToken(tag.attribute("rel"), "stylesheet")) {
            // The flag says what the string holds: true for an address, false for the CSS itself.
            // A link without href is entered with an empty string.
            page.mStyles.push_back({true, tag.attribute("href")});
        }
    }
    page.mText = text.take();
    return page;
}

std::optional<Color> bodyColorFromStyle(const std::string& style)
{
    using namespace webpagetext;
    // Comments first, so that a brace or a rule inside one counts for nothing.
    std::string css;
    for (size_t i = 0; i < style.size();) {
        if (style.compare(i, 2, "/*") == 0) {
            const size_t end = style.find("*/", i + 2);
            i = end == std::string::npos ? style.size() : end + 2;
            continue;
        }
        css += style[i++];
    }
    // Stays empty when no rule for body has a colour that can be read; otherwise the last such one
    // wins.
    std::optional<Color> color;
    size_t i = 0;
    while (i < css.size()) {
        const size_t open = css.find('{', i);
        if (open == std::string::npos)
            break;
        const size_t close = std::min(css.find('}', open), css.size());
        const std::string_view selectors = std::string_view(css).substr(i, open - i);
        const std::string_view declarations = std::string_view(css).substr(open + 1, close - open - 1);
        // Set before the rule is examined, so that skipping it still moves on. After an unclosed
        // block this is one past the end, which ends the loop.
        i = close + 1;
        bool forBody = false;
        // Only a selector that is exactly "body" counts: "html, BODY" does, "body.dark" or "div
        // body" does not. The <= admits an empty last piece, and start then goes past the end.
        for (size_t start = 0; start <= selectors.size();) {
            const size_t comma = std::min(selectors.find(',', start), selectors.size());
            forBody = forBody || lowered(trimmed(selectors.substr(start, comma - start))) == "body";
            start = comma + 1;
        }
        if (!forBody)
            continue;
        for (size_t start = 0; start < declarations.size();) {
            const size_t semicolon = std::min(declarations.find(';', start), declarations.size());
            const std::string_view declaration = declarations.substr(start, semicolon - start);
            start = semicolon + 1;
            // The whole property name before the first colon is compared, so "background-color" is
            // not mistaken for "color".
            const size_t colon = declaration.find(':');
            if (colon == std::string_view::npos || lowered(trimmed(declaration.substr(0, colon))) != "color")
                continue;
            std::string_view value = trimmed(declaration.substr(colon + 1));
            const std::string lower = lowered(value);
            // The position comes from the lowered copy but cuts the original value, which has the
            // same length: in "red !IMPORTANT" it is 4, leaving "red" after trimming.
            const size_t important = lower.find("!important");
            if (important != std::string::npos)
                value = trimmed(value.substr(0, important));
            // A value that cannot be read does not erase an earlier one: "color: red; color:
            // inherit" stays red.
            if (const std::optional<Color> parsed = parseColor(value))
                color = parsed;
        }
    }
    return color;
}

} // namespace platform
