#pragma once

#include "platform/drawing/Color.h"
#include "platform/layout/Geometry.h"

#include <functional>
#include <string>

struct _cairo;

namespace platform {

struct AttributedString;
struct Image;

// How a text is set: the system font (DejaVu Sans, or DejaVu Sans Bold) at a size in points, its colour,
// the alignment of its lines, and how many lines it may take (0: as many as fit); a text that needs more is
// cut at the end with an ellipsis. Lines wrap at word boundaries.
struct TextStyle
{
    enum class Alignment
    {
        eLeft,
        eCenter,
        eRight
    };

    double mFontSize = 17.0;
    bool mBold = false;
    Color mColor{0.0, 0.0, 0.0, 1.0};
    Alignment mAlignment = Alignment::eLeft;
    int mLines = 1;
};

// What views paint with: a cairo context set up for one view, in the view's bounds coordinates (points),
// drawing into a surface of `scale` pixels per point. Text is set by pango with fixed font options (grey
// antialiasing, no hinting, unhinted metrics, 72 dots per point inch, unrounded glyph positions), so that
// a picture and a measurement are the same on every machine and a text measures the same at every scale.
// Main thread only (the font map is shared).
class Painter
{
public:
    // `context` is borrowed; its current transformation already maps the view's bounds to the surface.
    Painter(_cairo* context, const Rect& bounds, double scale);
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    const Rect& getBounds() const { return mBounds; }
    double getScale() const { return mScale; }
    _cairo* getContext() const { return mContext; }

    // Rounded rectangles take a radius in points, limited to half the shorter side; a stroke of `width`
    // lies inside the rectangle.
    void fillRect(const Rect& rect, const Color& color);
    void strokeRect(const Rect& rect, const Color& color, double width);
    void fillRoundedRect(const Rect& rect, double radius, const Color& color);
    void strokeRoundedRect(const Rect& rect, double radius, const Color& color, double width);
    // A line with round ends.
    void strokeLine(const Point& from, const Point& to, const Color& color, double width);

    // The image stretched into the rectangle (points), smoothly filtered, with the extra opacity.
    void drawImage(const Image& image, const Rect& rect, double alpha = 1.0);
    // The image at its own size in points (its pixels divided by its scale), top left at `origin`.
    void drawImage(const Image& image, const Point& origin, double alpha = 1.0);

    // The text set in the rectangle: wrapped at its width, lines as the style allows and as fit its height,
    // the block centred vertically.
    void drawText(const std::string& text, const Rect& rect, const TextStyle& style);
    // The size the text takes (points, fractional), wrapped at `maxWidth` when that is positive, at most
    // the style's lines; one line's height for an empty text.
    static Size measureText(const std::string& text, const TextStyle& style, double maxWidth = 0.0);
    // The same for a text with colour ranges (over the style's colour) and an inline image, which is
    // set like a character of its size: it may widen the text and heighten its line.
    void drawText(const AttributedString& text, const Rect& rect, const TextStyle& style);
    static Size measureText(const AttributedString& text, const TextStyle& style, double maxWidth = 0.0);

    // The outline of a rectangle with rounded corners as the context's path (for clipping and masks).
    static void addRoundedRectPath(_cairo* context, const Rect& rect, double radius);
    // A drop shadow of the outline that `addPath` adds to a context (in the user space of `context`), moved
    // by `offset` points and blurred by `radius` points, painted in `color` at `opacity`; `scale` is pixels
    // per point. Three box passes each way come close to a Gaussian whose spread is the radius.
    static void paintShadow(_cairo* context, double scale, const std::function<void(_cairo*)>& addPath,
                            const Size& offset, double radius, const Color& color, double opacity);

private:
    _cairo* mContext;
    Rect mBounds;
    double mScale;
};

} // namespace platform
