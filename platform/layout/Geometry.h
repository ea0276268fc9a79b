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

// Distances inward from the edges of a rectangle, in points (a window's safe area).
struct EdgeInsets
{
    double top = 0.0;
    double left = 0.0;
    double bottom = 0.0;
    double right = 0.0;

    bool operator==(const EdgeInsets&) const = default;
};

// A 2D affine transform, as a view's: x' = a x + c y + tx, y' = b x + d y + ty. A view's transform turns it
// about its centre.
struct AffineTransform
{
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double tx = 0.0;
    double ty = 0.0;

    bool operator==(const AffineTransform&) const = default;
    bool isIdentity() const { return *this == AffineTransform{}; }
    // Turned by `radians`, clockwise on screen (y grows downwards).
    static AffineTransform rotation(double radians);
    static AffineTransform scale(double sx, double sy) { return {sx, 0.0, 0.0, sy, 0.0, 0.0}; }
    Point apply(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The identity for a transform that cannot be inverted.
    AffineTransform inverted() const;
};

} // namespace platform
