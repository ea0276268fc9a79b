/*
 * Records outlines as commands and replays them into a cairo context whenever a layer is painted.
 * ShapeLayer::paint moves the origin to its frame, lets the painter replay the path for the
 * shadow, then replays it again for the fill. Recording accepts any number; unusable ones are
 * dropped only during replay, so they can still be read back.
 */
#include "platform/drawing/ShapeLayer.h"

#include "platform/drawing/Painter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace platform {

void ShapePath::moveTo(const Point& point)
{
    Command command;
    command.mPoint = point;
    mCommands.push_back(command);
}

void ShapePath::lineTo(const Point& point)
{
    Command command;
    command.mKind = Command::Kind::eLine;
    command.mPoint = point;
    mCommands.push_back(command);
}

void ShapePath::addArc(const Point& centre, double radius, double startAngle, double endAngle, bool clockwise)
{
    Command command;
    command.mKind = Command::Kind::eArc;
    command.mPoint = centre;
    command.mRadius = radius;
    command.mStartAngle = startAngle;
    command.mEndAngle = endAngle;
    command.mClockwise = clockwise;
    mCommands.push_back(command);
}

void ShapePath::close()
{
    Command command;
    command.mKind = Command::Kind::eClose;
    mCommands.push_back(command);
}

void ShapePath::addToContext(_cairo* context) const
{
    cairo_new_path(context);
    for (const Command& command : mCommands) {
        // A skipped move or line leaves the current point alone, so the next line starts from the
        // last point that was kept.
        const Point& p = command.mPoint;
        // A value cairo cannot take would put the whole context into an error state and lose the picture.
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            continue;
        switch (command.mKind) {
        case Command::Kind::eMove:
            cairo_move_to(context, p.x, p.y);
            break;
        case Command::Kind::eLine:
            cairo_line_to(context, p.x, p.y);
            break;
        case Command::Kind::eArc:
            if (!std::isfinite(command.mRadius) || !std::isfinite(command.mStartAngle) ||
                !std::isfinite(command.mEndAngle))
                break;
            // The direction decides which way round cairo goes: from 0 to pi/2 is a quarter turn
            // clockwise, but three quarters the other way. A negative radius counts as 0.
            if (command.mClockwise)
                cairo_arc(context, p.x, p.y, std::max(0.0, command.mRadius), command.mStartAngle,
                          command.mEndAngle);
            else
                cairo_arc_negative(context, p.x, p.y, std::max(0.0, command.mRadius), command.mStartAngle,
                                   command.mEndAngle);
            break;
        case Command::Kind::eClose:
            cairo_close_path(context);
            break;
        }
    }
}

void ShapeLayer::paint(_cairo* context, double scale) const
{
    // Only the frame's origin matters here; its size neither clips nor scales the path.
    if (mPath.isEmpty() || !std::isfinite(mFrame.origin.x) || !std::isfinite(mFrame.origin.y))
        return;
    // Keeps the translation and the fill colour from reaching whatever is painted next.
    cairo_save(context);
    cairo_translate(context, mFrame.origin.x, mFrame.origin.y);
    // Painted first so that the fill covers it. A NaN opacity fails this test and gives no shadow.
    if (mShadowOpacity > 0.0f)
        Painter::paintShadow(
            context, scale, [this](cairo_t* target) { mPath.addToContext(target); }, mShadowOffset, mShadowRadius,
            mShadowColor, mShadowOpacity);
    mPath.addToContext(context);
    // std::clamp would let NaN through, so it becomes 0 beforehand; 1.2 becomes 1.
    const auto component = [](double value) { return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0); };
    cairo_set_source_rgba(context, component(mFillColor.red), component(mFillColor.green),
                          component(mFillColor.blue), component(mFillColor.alpha));
    cairo_fill(context);
    cairo_restore(context);
}

} // namespace platform
