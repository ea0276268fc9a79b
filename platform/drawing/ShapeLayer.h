#pragma once

#include "platform/drawing/Color.h"
#include "platform/layout/Geometry.h"

#include <vector>

struct _cairo;

namespace platform {

// An outline made of straight lines and circular arcs, in the coordinates of the layer that shows it (points,
// y downwards). Kept as the list of commands it was built from, so that what a view draws can be read back.
class ShapePath
{
public:
    struct Command
    {
        enum class Kind
        {
            eMove,
            eLine,
            eArc,
            eClose
        };
        Kind mKind = Kind::eMove;
        // The point moved or drawn to; an arc's centre.
        Point mPoint;
        double mRadius = 0.0;
        // Radians from the positive x axis; with y downwards, growing angles turn clockwise on the screen.
        double mStartAngle = 0.0;
        double mEndAngle = 0.0;
        // The arc runs from the start to the end angle by growing angles (true) or by falling ones.
        bool mClockwise = true;

        bool operator==(const Command&) const = default;
    };

    void moveTo(const Point& point);
    void lineTo(const Point& point);
    // A line from the current point to the arc's start joins them, as on a drawing context.
    void addArc(const Point& centre, double radius, double startAngle, double endAngle, bool clockwise);
    void close();

    const std::vector<Command>& getCommands() const { return mCommands; }
    bool isEmpty() const { return mCommands.empty(); }

    // Replaces the context's path by this one (in the context's user space).
    void addToContext(_cairo* context) const;

private:
    std::vector<Command> mCommands;
};

// A filled outline drawn as part of a view, with an optional drop shadow. Its frame places it in the bounds
// of the view that holds it (View::insertSublayer); the path is in the layer's own coordinates, whose origin
// is the frame's top-left corner. It is not clipped to its frame. The shadow, as a view's: offset in points
// (y down), blur radius in points, colour, opacity 0 (none) to 1; it follows the filled outline. Main thread
// only.
class ShapeLayer
{
public:
    const ShapePath& getPath() const { return mPath; }
    void setPath(ShapePath path) { mPath = std::move(path); }
    // Opaque black by default.
    const Color& getFillColor() const { return mFillColor; }
    void setFillColor(const Color& color) { mFillColor = color; }
    const Rect& getFrame() const { return mFrame; }
    void setFrame(const Rect& frame) { mFrame = frame; }

    const Size& getShadowOffset() const { return mShadowOffset; }
    void setShadowOffset(const Size& offset) { mShadowOffset = offset; }
    double getShadowRadius() const { return mShadowRadius; }
    void setShadowRadius(double radius) { mShadowRadius = radius; }
    const Color& getShadowColor() const { return mShadowColor; }
    void setShadowColor(const Color& color) { mShadowColor = color; }
    float getShadowOpacity() const { return mShadowOpacity; }
    void setShadowOpacity(float opacity) { mShadowOpacity = opacity; }

    // Shadow and fill into a context whose user space is the holding view's bounds.
    void paint(_cairo* context, double scale) const;

private:
    ShapePath mPath;
    Color mFillColor{0.0, 0.0, 0.0, 1.0};
    Rect mFrame;
    Size mShadowOffset{0.0, -3.0};
    double mShadowRadius = 3.0;
    Color mShadowColor;
    float mShadowOpacity = 0.0f;
};

} // namespace platform
