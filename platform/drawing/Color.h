#pragma once

#include <optional>

namespace platform {

// A colour as red, green, blue and alpha components from 0 to 1 (sRGB, alpha not premultiplied).
struct Color
{
    // The same colour as hue, saturation and brightness (the HSB, or HSV, form) with its alpha. Hue is the
    // fraction of a turn of the colour wheel from red (0 to 1, below 1); saturation and brightness are from 0
    // to 1 for components from 0 to 1. A grey has hue 0 and saturation 0.
    struct HSB
    {
        double hue = 0.0;
        double saturation = 0.0;
        double brightness = 0.0;
        double alpha = 1.0;
    };

    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 1.0;

    bool operator==(const Color&) const = default;

    // None when a component is not a finite number (such a colour has no HSB form).
    std::optional<HSB> getHSB() const;
    // The colour of that HSB form. The hue wraps (1.25 is 0.25, -0.25 is 0.75; one that is not finite is 0);
    // the other values are taken as they are, so brightness above 1 gives components above 1.
    static Color fromHSB(const HSB& hsb);
};

} // namespace platform
