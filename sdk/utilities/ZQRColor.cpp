/*
 * Converts colours to and from hexadecimal texts and derives lighter and darker shades. Parsing
 * gathers the digits into one 32-bit number and cuts the components out by shifts; writing rounds
 * each component to a byte. Both kinds of shade go through withBrightness, differing in factor and
 * cap.
 */
#include "sdk/utilities/ZQRColor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

size_t codePointCount(std::string_view text)
{
    // Every byte but the continuation bytes of UTF-8 (10xxxxxx) starts a code point.
    return static_cast<size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

long componentByte(double component)
{
    // NaN has to be caught first: clamp would pass it through, and lround has no defined result
    // for it. For ordinary values, 0.5 scales to 127.5 and rounds away from zero to 128, written
    // "80".
    if (std::isnan(component))
        return 0;
    const float scaled = static_cast<float>(std::clamp(component, 0.0, 1.0)) * 255.0f;
    return std::lround(scaled);
}

std::optional<platform::Color> withBrightness(const platform::Color& color, double factor, double cap)
{
    std::optional<platform::Color::HSB> hsb = color.getHSB();
    if (!hsb)
        return std::nullopt;
    hsb->brightness = std::min(cap, hsb->brightness * factor);
    return platform::Color::fromHSB(*hsb);
}

// Darkening has no upper limit, so this stands in for the cap and lets the minimum in
// withBrightness keep the scaled value.
constexpr double cNoCap = 1e300;

} // namespace

std::optional<platform::Color> ZQRColor::colorFromHexColorCode(std::string_view text)
{
    const size_t length = codePointCount(text);
    if (length != 7 && length != 9)
        return std::nullopt;
    // The first code point may take several bytes.
    size_t start = 1;
    while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        ++start;
    // Digits are shifted in from the right, so a text that stops early fills the last components:
    // "#FFzzzz" gives 0xFF, which is full blue and no red.
    uint32_t value = 0;
    for (size_t i = start; i < text.size(); ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0)
            break;
        // At most 8 digits follow the first character of a 9-character text: no overflow.
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    // Without alpha the red byte starts at bit 16; with it, all three colours sit 8 bits higher
    // and alpha takes the lowest byte.
    const auto component = [&](int shift) { return ((value >> shift) & 0xFF) / 255.0; };
    if (length == 7)
        return platform::Color{component(16), component(8), component(0), 1.0};
    return platform::Color{component(24), component(16), component(8), component(0)};
}

std::string ZQRColor::hexColorCode(const platform::Color& color)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%02lX%02lX%02lX%02lX", componentByte(color.red), componentByte(color.green),
                  componentByte(color.blue), componentByte(color.alpha));
    return text;
}

std::optional<platform::Color> ZQRColor::lighterColor(const platform::Color& color)
{
    return withBrightness(color, 1.3, 1.0);
}

std::optional<platform::Color> ZQRColor::darkerColor(const platform::Color& color)
{
    return withBrightness(color, 0.6, cNoCap);
}

std::optional<platform::AdaptiveColor> ZQRColor::darkerColor(const platform::AdaptiveColor& color)
{
    const std::optional<platform::Color> light = darkerColor(color.getLight());
    const std::optional<platform::Color> dark = darkerColor(color.getDark());
    if (!light || !dark)
        return std::nullopt;
    return platform::AdaptiveColor(*light, *dark);
}
