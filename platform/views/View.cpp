#include "platform/views/View.h"

#include "platform/drawing/ShapeLayer.h"
#include "platform/gestures/GestureRecognizer.h"
#include "platform/layout/LayoutPass.h"
#include "platform/storage/KeyedArchive.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {

// A layout that keeps marking views again (a layoutSubviews that always changes something) stops here.
constexpr int kMaxLayoutRounds = 8;

bool isInSubtree(const View* view, const View& root)
{
    for (; view; view = view->getSuperview())
        if (view == &root)
            return true;
    return false;
}

// Before `root` leaves its superview: the constraints that tie its subtree to the rest of the tree (all kept
// above it) end.
void deactivateConstraintsLeavingWith(const View& root)
{
    for (View* ancestor = root.getSuperview(); ancestor; ancestor = ancestor->getSuperview()) {
        const std::vector<std::shared_ptr<LayoutConstraint>> constraints = ancestor->getConstraints();
        for (const std::shared_ptr<LayoutConstraint>& constraint : constraints) {
            if (isInSubtree(LayoutConstraint::viewOf(constraint->getFirstItem()), root) ||
                isInSubtree(LayoutConstraint::viewOf(constraint->getSecondItem()), root))
                constraint->setActive(false);
        }
    }
}

// The frame's centre in the superview, which the transform turns about.
Point frameCentre(const Rect& frame)
{
    return {frame.origin.x + frame.size.width / 2.0, frame.origin.y + frame.size.height / 2.0};
}

Point toSuperview(const View& view, const Point& point)
{
    const Rect& bounds = view.getBounds();
    const Point centre = frameCentre(view.getFrame());
    const Point turned = view.getTransform().apply({point.x - bounds.origin.x - bounds.size.width / 2.0,
                                                    point.y - bounds.origin.y - bounds.size.height / 2.0});
    return {centre.x + turned.x, centre.y + turned.y};
}

Point fromSuperview(const View& view, const Point& point)
{
    const Rect& bounds = view.getBounds();
    const Point centre = frameCentre(view.getFrame());
    const Point local = view.getTransform().inverted().apply({point.x - centre.x, point.y - centre.y});
    return {local.x + bounds.origin.x + bounds.size.width / 2.0,
            local.y + bounds.origin.y + bounds.size.height / 2.0};
}

// From the bounds of the root of the view's tree down to the view's own bounds.
Point fromRoot(const View& view, const Point& point)
{
    if (!view.getSuperview())
        return point;
    return fromSuperview(view, fromRoot(*view.getSuperview(), point));
}

} // namespace

Rect LayoutGuide::getLayoutFrame() const
{
    const Rect& bounds = mOwner->getBounds();
    const EdgeInsets insets = mOwner->getSafeAreaInsets();
    return {{bounds.origin.x + insets.left, bounds.origin.y + insets.top},
            {std::max(0.0, bounds.size.width - insets.left - insets.right),
             std::max(0.0, bounds.size.height - insets.top - insets.bottom)}};
}

View::View(const Rect& frame) : mFrame(frame), mBounds{Point{}, frame.size}, mContentScale(Screen::getMainScale())
{}

View::View(const KeyedArchive& coder) : View(coder.decodeRect("frame")) {}

View::~View()
{
    // Recognisers that others still hold know no view any more.
    for (const std::shared_ptr<GestureRecognizer>& recognizer : mGestureRecognizers)
        recognizer->mView = nullptr;
    // Nothing above holds constraints into this view any more (leaving the superview ended those); the ones
    // it keeps end with it.
    for (const std::shared_ptr<LayoutConstraint>& constraint : mConstraints)
        constraint->mHolder = nullptr;
    mConstraints.clear();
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
    return insertSubview(std::move(view), mSubviews.size());
}

bool View::insertSubview(std::shared_ptr<View> view, size_t index)
{
    if (!view)
        return false;
    for (const View* ancestor = this; ancestor; ancestor = ancestor->mSuperview)
        if (ancestor == view.get())
            return false;
    if (view->mSuperview == this) {
        // A new place among its siblings, within the same window: no window change to tell, and its
        // constraints stay.
        auto found = std::find(mSubviews.begin(), mSubviews.end(), view);
        mSubviews.erase(found);
        mSubviews.insert(mSubviews.begin() + std::ptrdiff_t(std::min(index, mSubviews.size())), std::move(view));
        return true;
    }
    if (View* former = view->mSuperview) {
        deactivateConstraintsLeavingWith(*view);
        auto found = std::find(former->mSubviews.begin(), former->mSubviews.end(), view);
        former->mSubviews.erase(found);
        former->setNeedsLayout();
    }
    view->mSuperview = this;
    mSubviews.insert(mSubviews.begin() + std::ptrdiff_t(std::min(index, mSubviews.size())), view);
    setNeedsLayout();
    view->setNeedsLayout();
    view->moveToWindow(mWindow);
    return true;
}

void View::bringSubviewToFront(View* view)
{
    auto found = std::find_if(mSubviews.begin(), mSubviews.end(),
                              [view](const std::shared_ptr<View>& subview) { return subview.get() == view; });
    if (found != mSubviews.end())
        std::rotate(found, found + 1, mSubviews.end());
}

void View::sendSubviewToBack(View* view)
{
    auto found = std::find_if(mSubviews.begin(), mSubviews.end(),
                              [view](const std::shared_ptr<View>& subview) { return subview.get() == view; });
    if (found != mSubviews.end())
        std::rotate(mSubviews.begin(), found, found + 1);
}

void View::insertSublayer(std::shared_ptr<ShapeLayer> layer, size_t index)
{
    if (!layer)
        return;
    std::erase(mSublayers, layer);
    mSublayers.insert(mSublayers.begin() + std::ptrdiff_t(std::min(index, mSublayers.size())), std::move(layer));
}

View* View::viewWithTag(int tag)
{
    if (mTag == tag)
        return this;
    for (const std::shared_ptr<View>& subview : mSubviews)
        if (View* found = subview->viewWithTag(tag))
            return found;
    return nullptr;
}

View* View::viewWithAccessibilityIdentifier(const std::string& identifier)
{
    if (!identifier.empty() && mAccessibilityIdentifier == identifier)
        return this;
    for (const std::shared_ptr<View>& subview : mSubviews)
        if (View* found = subview->viewWithAccessibilityIdentifier(identifier))
            return found;
    return nullptr;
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
    deactivateConstraintsLeavingWith(*this);
    superview->mSubviews.erase(found);
    superview->setNeedsLayout();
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
    // Constraints read a view that keeps its own frame as fixed: a move of it is news to the solve.
    if (mTranslatesAutoresizingMask && !(frame == mFrame))
        mNeedsSolve = true;
    mFrame = frame;
    mBounds.size = frame.size;
    if (resized)
        setNeedsLayout();
}

void View::setBounds(const Rect& bounds)
{
    const bool resized = !(bounds.size == mBounds.size);
    // The subviews' frames are measured from the bounds origin.
    if (!(bounds == mBounds))
        mNeedsSolve = true;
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
    const auto needsRound = [](const View& root) {
        const auto visit = [](const View& view, const auto& self) -> bool {
            if (view.mNeedsLayout || view.mNeedsSolve)
                return true;
            for (const std::shared_ptr<View>& subview : view.mSubviews)
                if (self(*subview, self))
                    return true;
            return false;
        };
        return visit(root, visit);
    };
    // Parents first. The subviews are held while visited: a layoutSubviews may change the tree. A view that
    // left the subtree meanwhile is not visited.
    const auto layOut = [this](View& view, const auto& self) -> void {
        if (view.mNeedsLayout) {
            // Cleared first: a layout may mark the view again for the next round.
            view.mNeedsLayout = false;
            view.layoutSubviews();
        }
        const std::vector<std::shared_ptr<View>> subviews = view.mSubviews;
        for (const std::shared_ptr<View>& subview : subviews)
            if (subview->mSuperview == &view && isInSubtree(&view, *this))
                self(*subview, self);
    };
    for (int round = 0; round < kMaxLayoutRounds; ++round) {
        if (!needsRound(*this))
            return;
        LayoutPass(*this).run();
        layOut(*this, layOut);
    }
    if (needsRound(*this))
        std::fprintf(stderr, "[layout] the layout of a %s did not settle in %d rounds\n", getClassName(),
                     kMaxLayoutRounds);
}

void View::invalidateIntrinsicContentSize()
{
    mNeedsSolve = true;
}

namespace {

float clampPriority(float priority)
{
    return priority >= 1.0f ? std::min(priority, LayoutPriority::kRequired) : 1.0f;
}

} // namespace

float View::getContentHuggingPriority(LayoutAxis axis) const
{
    return mHugging[axis == LayoutAxis::eHorizontal ? 0 : 1];
}

void View::setContentHuggingPriority(float priority, LayoutAxis axis)
{
    mHugging[axis == LayoutAxis::eHorizontal ? 0 : 1] = clampPriority(priority);
    mNeedsSolve = true;
}

float View::getContentCompressionResistancePriority(LayoutAxis axis) const
{
    return mCompressionResistance[axis == LayoutAxis::eHorizontal ? 0 : 1];
}

void View::setContentCompressionResistancePriority(float priority, LayoutAxis axis)
{
    mCompressionResistance[axis == LayoutAxis::eHorizontal ? 0 : 1] = clampPriority(priority);
    mNeedsSolve = true;
}

EdgeInsets View::getSafeAreaInsets() const
{
    if (!mWindow)
        return {};
    // Both in the window's bounds.
    const Rect view = convertRectToView(mBounds, nullptr);
    const Rect& window = mWindow->getBounds();
    const EdgeInsets& insets = mWindow->getWindowSafeAreaInsets();
    const auto overlap = [](double amount, double limit) { return std::clamp(amount, 0.0, std::max(0.0, limit)); };
    return {overlap(window.origin.y + insets.top - view.origin.y, view.size.height),
            overlap(window.origin.x + insets.left - view.origin.x, view.size.width),
            overlap(view.origin.y + view.size.height - (window.origin.y + window.size.height - insets.bottom),
                    view.size.height),
            overlap(view.origin.x + view.size.width - (window.origin.x + window.size.width - insets.right),
                    view.size.width)};
}

bool View::pointInside(const Point& point) const
{
    return point.x >= mBounds.origin.x && point.x < mBounds.origin.x + mBounds.size.width &&
           point.y >= mBounds.origin.y && point.y < mBounds.origin.y + mBounds.size.height;
}

View* View::hitTest(const Point& point)
{
    if (mHidden || mAlpha < 0.01 || !mUserInteractionEnabled)
        return nullptr;
    const bool inside = pointInside(point);
    if (mClipsToBounds && !inside)
        return nullptr;
    for (auto it = mSubviews.rbegin(); it != mSubviews.rend(); ++it) {
        View& subview = **it;
        if (View* hit = subview.hitTest(fromSuperview(subview, point)))
            return hit;
    }
    return inside ? this : nullptr;
}

Point View::convertPointToView(const Point& point, const View* other) const
{
    Point inRoot = point;
    for (const View* view = this; view->mSuperview; view = view->mSuperview)
        inRoot = toSuperview(*view, inRoot);
    return other ? fromRoot(*other, inRoot) : inRoot;
}

Point View::convertPointFromView(const Point& point, const View* other) const
{
    return fromRoot(*this, other ? other->convertPointToView(point, nullptr) : point);
}

Rect View::convertRectToView(const Rect& rect, const View* other) const
{
    // The box around the four corners: a turn makes the rectangle a larger one.
    const Point corners[] = {rect.origin,
                             {rect.origin.x + rect.size.width, rect.origin.y},
                             {rect.origin.x, rect.origin.y + rect.size.height},
                             {rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}};
    Point low = convertPointToView(corners[0], other);
    Point high = low;
    for (const Point& corner : corners) {
        const Point converted = convertPointToView(corner, other);
        low = {std::min(low.x, converted.x), std::min(low.y, converted.y)};
        high = {std::max(high.x, converted.x), std::max(high.y, converted.y)};
    }
    return {low, {high.x - low.x, high.y - low.y}};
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

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer)
{
    if (!recognizer || recognizer->mView == this)
        return;
    if (recognizer->mView)
        recognizer->mView->removeGestureRecognizer(recognizer.get());
    recognizer->mView = this;
    mGestureRecognizers.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(GestureRecognizer* recognizer)
{
    if (!recognizer || recognizer->mView != this)
        return;
    recognizer->mView = nullptr;
    std::erase_if(mGestureRecognizers, [recognizer](const std::shared_ptr<GestureRecognizer>& held) {
        return held.get() == recognizer;
    });
}

void View::touchesBegan(const TouchList&) {}

void View::touchesMoved(const TouchList&) {}

void View::touchesEnded(const TouchList&) {}

void View::touchesCancelled(const TouchList&) {}

} // namespace platform
