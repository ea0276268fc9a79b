#include "platform/View.h"

#include "platform/Screen.h"

#include <cmath>

namespace platform {

View::View(const Rect& frame) : mFrame(frame), mBounds{Point{}, frame.size}, mContentScale(Screen::getMainScale())
{}

void View::setFrame(const Rect& frame)
{
    const bool resized = !(frame.size == mFrame.size);
    mFrame = frame;
    mBounds.size = frame.size;
    if (resized)
        setNeedsLayout();
}

void View::setBounds(const Rect& bounds)
{
    const bool resized = !(bounds.size == mBounds.size);
    mBounds = bounds;
    mFrame.size = bounds.size;
    if (resized)
        setNeedsLayout();
}

void View::setContentScaleFactor(double scale)
{
    if (!std::isfinite(scale) || scale <= 0.0 || scale == mContentScale)
        return;
    mContentScale = scale;
    setNeedsLayout();
}

void View::layoutIfNeeded()
{
    if (!mNeedsLayout)
        return;
    // Cleared first: a layout may mark the view again for the next pass.
    mNeedsLayout = false;
    layoutSubviews();
}

void View::touchesBegan(const TouchList&) {}

void View::touchesMoved(const TouchList&) {}

void View::touchesEnded(const TouchList&) {}

void View::touchesCancelled(const TouchList&) {}

} // namespace platform
