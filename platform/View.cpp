#include "platform/View.h"

#include "platform/KeyedArchive.h"
#include "platform/Screen.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>

namespace platform {

View::View(const Rect& frame) : mFrame(frame), mBounds{Point{}, frame.size}, mContentScale(Screen::getMainScale())
{}

View::View(const KeyedArchive& coder) : View(coder.decodeRect("frame")) {}

View::~View()
{
    // The subviews may live on (others hold them): they lose their superview, and their window.
    std::vector<std::shared_ptr<View>> subviews;
    subviews.swap(mSubviews);
    for (const std::shared_ptr<View>& subview : subviews) {
        subview->mSuperview = nullptr;
        subview->moveToWindow(nullptr);
    }
}

void View::encodeWithCoder(KeyedArchive& coder) const
{
    coder.encodeRect("frame", mFrame);
}

bool View::addSubview(std::shared_ptr<View> view)
{
    if (!view)
        return false;
    for (const View* ancestor = this; ancestor; ancestor = ancestor->mSuperview)
        if (ancestor == view.get())
            return false;
    if (view->mSuperview == this) {
        // To the top, within the same window: no window change to tell.
        auto found = std::find(mSubviews.begin(), mSubviews.end(), view);
        mSubviews.erase(found);
        mSubviews.push_back(std::move(view));
        return true;
    }
    if (View* former = view->mSuperview) {
        auto found = std::find(former->mSubviews.begin(), former->mSubviews.end(), view);
        former->mSubviews.erase(found);
    }
    view->mSuperview = this;
    mSubviews.push_back(view);
    view->moveToWindow(mWindow);
    return true;
}

void View::removeFromSuperview()
{
    View* superview = mSuperview;
    if (!superview)
        return;
    auto found = std::find_if(superview->mSubviews.begin(), superview->mSubviews.end(),
                              [this](const std::shared_ptr<View>& view) { return view.get() == this; });
    // Held until this call is done with it: the superview's reference may be the last one.
    std::shared_ptr<View> self = *found;
    superview->mSubviews.erase(found);
    mSuperview = nullptr;
    moveToWindow(nullptr);
}

void View::moveToWindow(Window* window)
{
    if (mWindow == window)
        return;
    // The whole subtree gets the new window first, so that each view told sees its children in it already.
    // The views are held while they are told: a callback may take others out of the tree.
    std::vector<std::shared_ptr<View>> descendants;
    const auto collect = [&descendants](const View& view, const auto& self) -> void {
        for (const std::shared_ptr<View>& subview : view.mSubviews) {
            descendants.push_back(subview);
            self(*subview, self);
        }
    };
    collect(*this, collect);
    mWindow = window;
    for (const std::shared_ptr<View>& view : descendants)
        view->mWindow = window;
    didMoveToWindow();
    for (const std::shared_ptr<View>& view : descendants) {
        // One that moved again meanwhile was told by that move.
        if (view->mWindow == window)
            view->didMoveToWindow();
    }
}

void View::appearanceDidChange(Appearance::Style) {}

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

void View::drawContent(Painter&) const {}

bool View::copyRenderedContent(Image&) const
{
    return false;
}

void View::setAlpha(double alpha)
{
    mAlpha = std::isnan(alpha) ? 1.0 : std::clamp(alpha, 0.0, 1.0);
}

void View::touchesBegan(const TouchList&) {}

void View::touchesMoved(const TouchList&) {}

void View::touchesEnded(const TouchList&) {}

void View::touchesCancelled(const TouchList&) {}

} // namespace platform
