#pragma once
#include "platform/drawing/Color.h"
#include "platform/views/AdaptiveColor.h"

#include <optional>
#include <string>
#include <string_view>

// Colour helpers of the layer: colours from and to hexadecimal texts (theme files, HTML), and the lighter and
// darker shades the screens draw pressed and secondary states with. Pure functions; any thread.
class ZQRColor
{
public:
    ZQRColor() = delete;

    // A text of 7 characters ("#RRGGBB") or 9 ("#RRGGBBAA"): its first character, whatever it is, is
    // skipped and the rest read as one hexadecimal number; each component is its byte divided by 255 (alpha
    // 1 for 7 characters). Reading stops at the first character that is not a hexadecimal digit and the
    // digits before it count as the number, 0 when there are none ("#12zz56" is 0x12: blue 0x12). Characters
    // are counted as Unicode code points of the UTF-8 text. Any other length gives none.
    static std::optional<platform::Color> colorFromHexColorCode(std::string_view text);
    // "#RRGGBBAA" in upper case, each component times 255 rounded to the nearest integer. Components outside
    // 0 to 1 are clamped first, and one that is not a number counts as 0, so the text always has 9 characters.
    static std::string hexColorCode(const platform::Color& color);
    // The same hue, saturation and alpha with the brightness times 1.3, at most 1; none when the colour has
    // no HSB form (a component that is not finite).
    static std::optional<platform::Color> lighterColor(const platform::Color& color);
    // The same hue, saturation and alpha with the brightness times 0.6; none without an HSB form.
    static std::optional<platform::Color> darkerColor(const platform::Color& color);
    // Both appearances' values made darker; none when either has no HSB form.
    static std::optional<platform::AdaptiveColor> darkerColor(const platform::AdaptiveColor& color);
};
