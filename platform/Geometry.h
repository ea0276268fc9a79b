#pragma once

namespace platform {

// View geometry in points (a point is `View::getContentScaleFactor()` pixels), origin at the top left, y
// growing downwards.
struct Point
{
    double x = 0.0;
    double y = 0.0;

    bool operator==(const Point&) const = default;
};

struct Size
{
    double width = 0.0;
    double height = 0.0;

    bool operator==(const Size&) const = default;
};

struct Rect
{
    Point origin;
    Size size;

    bool operator==(const Rect&) const = default;
};

} // namespace platform
