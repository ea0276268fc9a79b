/*
 * Converts a colour to hue, saturation and brightness and back. Both directions count the hue in
 * sixths of a turn starting from red, so the sector offsets in one must agree with the switch in
 * the other.
 */
#include "platform/drawing/Color.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::optional<Color::HSB> Color::getHSB() const
{
    if (!std::isfinite(red) || !std::isfinite(green) || !std::isfinite(blue) || !std::isfinite(alpha))
        return std::nullopt;
    const double max = std::max({red, green, blue});
    const double min = std::min({red, green, blue});
    const double delta = max - min;
    HSB hsb;
    hsb.alpha = alpha;
    hsb.brightness = max;
    hsb.saturation = max > 0.0 ? delta / max : 0.0;
    // A grey keeps hue 0, and leaving here keeps a zero delta out of the divisions below.
    if (delta <= 0.0)
        return hsb;
    // Sixths of a turn from the sector of the largest component.
    double sixths = 0.0;
    if (max == red)
        sixths = (green - blue) / delta;
    else if (max == green)
        sixths = 2.0 + (blue - red) / delta;
    else
        sixths = 4.0 + (red - green) / delta;
    double hue = sixths / 6.0;
    // Red with more blue than green lands below zero: (1, 0, 0.5) gives -0.5 sixths, so -0.083
    // becomes 0.917.
    if (hue < 0.0)
        hue += 1.0;
    // Adding 1 to a tiny negative hue can round to exactly 1, which is outside the range.
    hsb.hue = hue >= 1.0 ? 0.0 : hue;
    return hsb;
}

Color Color::fromHSB(const HSB& hsb)
{
    // A hue that is not finite counts as red rather than reaching the sector arithmetic.
    double hue = std::isfinite(hsb.hue) ? std::fmod(hsb.hue, 1.0) : 0.0;
    if (hue < 0.0)
        hue += 1.0;
    const double v = hsb.brightness;
    const double s = hsb.saturation;
    const double sixths = hue * 6.0;
    const double sector = std::floor(sixths);
    const double f = sixths - sector;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    // The remainder folds a hue rounded up to 1 (sector 6) back to red.
    switch (static_cast<int>(sector) % 6) {
    case 0:
        return {v, t, p, hsb.alpha};
    case 1:
        return {q, v, p, hsb.alpha};
    case 2:
        return {p, v, t, hsb.alpha};
    case 3:
        return {p, q, v, hsb.alpha};
    case 4:
        return {t, p, v, hsb.alpha};
    default:
        return {v, p, q, hsb.alpha};
    }
}

} // namespace platform
