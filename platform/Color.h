#pragma once

namespace platform {

// A colour as red, green, blue and alpha components from 0 to 1 (sRGB, alpha not premultiplied).
struct Color
{
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 1.0;

    bool operator==(const Color&) const = default;
};

} // namespace platform
