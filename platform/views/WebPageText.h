#pragma once

#include "platform/drawing/Color.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// What a web page shows without an HTML engine: its text and the style rules that colour it. Scripts and
// style contents are no text; tags are dropped; entities are decoded (the basic named ones and numeric
// ones; an unknown one stays as written); block elements and <br> break lines; runs of white space are one
// space, as a browser lays them out.
struct WebPageText
{
    // A style source in document order: the text of a <style> element, or the address of a
    // <link rel="stylesheet">, which the page's holder may read or refuse.
    struct StyleSource
    {
        bool mLinked = false;
        // The style text, or the link's href as written.
        std::string mText;
    };

    std::string mText;
    std::vector<StyleSource> mStyles;

    static WebPageText fromHtml(const std::string& html);
};

// The colour the last `body { color: ... }` rule of the style text gives, if any: "#rgb", "#rgba",
// "#rrggbb", "#rrggbbaa" and the basic colour names. A rule whose value is none of them counts as absent.
std::optional<Color> bodyColorFromStyle(const std::string& style);

} // namespace platform
