#include "platform/views/Window.h"

#include "platform/gestures/GestureRecognizer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace platform {

namespace {

// The windows that exist, in the order they were made.
std::vector<Window*>& windows()
{
    static std::vector<Window*> list;
    return list;
}

void announce(View& view, Appearance::Style previous)
{
    view.appearanceDidChange(previous);
    // A copy: a view may change its subviews when the appearance changes.
    const std::vector<std::shared_ptr<View>> subviews = view.getSubviews();
    for (const std::shared_ptr<View>& subview : subviews)
        if (subview->getWindow() == view.getWindow())
            announce(*subview, previous);
}

void markForLayout(View& view)
{
    view.setNeedsLayout();
    for (const std::shared_ptr<View>& subview : view.getSubviews())
        markForLayout(*subview);
}

// At most two decimals, no trailing zeros, no "-0".
std::string formatNumber(double value)
{
    double rounded = std::round(value * 100.0) / 100.0;
    if (rounded == 0.0)
        rounded = 0.0;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", rounded);
    std::string result = text;
    if (result.find('.') != std::string::npos) {
        result.erase(result.find_last_not_of('0') + 1);
        if (result.back() == '.')
            result.pop_back();
    }
    return result;
}

std::string quoted(const std::string& text)
{
    std::string result = "\"";
    for (char c : text) {
        switch (c) {
        case '"':
            result += "\\\"";
            break;
        case '\\':
            result += "\\\\";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\t':
            result += "\\t";
            break;
        default:
            result += c;
        }
    }
    return result + "\"";
}

void dump(const View& view, int depth, std::string& out)
{
    const Rect& frame = view.getFrame();
    out.append(size_t(depth) * 2, ' ');
    out += std::string(view.getClassName()) + " frame=(" + formatNumber(frame.origin.x) + ", " +
           formatNumber(frame.origin.y) + ", " + formatNumber(frame.size.width) + ", " +
           formatNumber(frame.size.height) + ") hidden=" + (view.isHidden() ? "yes" : "no") +
           " alpha=" + formatNumber(view.getAlpha());
    const std::string text = view.getDumpText();
    if (!text.empty())
        out += " text=" + quoted(text);
    out += '\n';
    for (const std::shared_ptr<View>& subview : view.getSubviews())
        dump(*subview, depth + 1, out);
}

// The shared reference the tree keeps to a view, so that a touch can hold it.
std::shared_ptr<View> sharedReference(View& view)
{
    View* superview = view.getSuperview();
    if (!superview)
        return nullptr;
    for (const std::shared_ptr<View>& subview : superview->getSubviews())
        if (subview.get() == &view)
            return subview;
    return nullptr;
}

// A touch phase to what takes it: the recognisers of the touched views and the touched view itself answer
// the same four calls, each with its own kind of touch list.
template <class Receiver, class Touches>
void deliverTouches(Receiver& receiver, Window::TouchPhase phase, const Touches& touches)
{
    switch (phase) {
    case Window::TouchPhase::eBegan:
        receiver.touchesBegan(touches);
        break;
    case Window::TouchPhase::eMoved:
        receiver.touchesMoved(touches);
        break;
    case Window::TouchPhase::eEnded:
        receiver.touchesEnded(touches);
        break;
    case Window::TouchPhase::eCancelled:
        receiver.touchesCancelled(touches);
        break;
    }
}

} // namespace

Window::Window(const Rect& frame) : View(frame)
{
    moveToWindow(this);
    windows().push_back(this);
}

Window::~Window()
{
    mTouchView = nullptr;
    mTouchViewHold.reset();
    std::erase(windows(), this);
    while (!getSubviews().empty())
        getSubviews().back()->removeFromSuperview();
}

std::vector<Window*> Window::allWindows()
{
    return windows();
}

void Window::announceAppearanceChange(Appearance::Style previous)
{
    const std::vector<Window*> list = windows();
    for (Window* window : list) {
        // A callback may have closed a later window.
        if (std::find(windows().begin(), windows().end(), window) != windows().end())
            announce(*window, previous);
    }
}

} // namespace platform

namespace platform {

void Window::setWindowSafeAreaInsets(const EdgeInsets& insets)
{
    if (insets == mSafeAreaInsets)
        return;
    mSafeAreaInsets = insets;
    // Every view's share of the insets may have changed.
    markForLayout(*this);
}

bool Window::sendTouch(TouchPhase phase, const Point& point)
{
    if (phase == TouchPhase::eBegan) {
        if (mTouchView)
            sendTouch(TouchPhase::eCancelled, point);
        layoutIfNeeded();
        View* view = hitTest(point);
        if (!view)
            return false;
        mTouchView = view;
        mTouchViewHold = view == this ? nullptr : sharedReference(*view);
        mTouchViewCancelled = false;
        mTouchRecognizers.clear();
        const Touch touch(view, point);
        for (View* owner = view; owner; owner = owner->getSuperview()) {
            // A copy: a delegate may change the view's recognisers.
            const std::vector<std::shared_ptr<GestureRecognizer>> attached = owner->getGestureRecognizers();
            for (const std::shared_ptr<GestureRecognizer>& recognizer : attached) {
                if (!recognizer->isEnabled())
                    continue;
                GestureRecognizerDelegate* delegate = recognizer->getDelegate();
                if (!delegate || delegate->gestureRecognizerShouldReceiveTouch(*recognizer, touch))
                    mTouchRecognizers.push_back(recognizer);
            }
        }
    } else if (!mTouchView) {
        return false;
    }
    // Held through the calls: the view may take itself out of the tree when it hears the touch, and a
    // recogniser's action may detach recognisers.
    View* view = mTouchView;
    const std::shared_ptr<View> hold = mTouchViewHold;
    const std::vector<std::shared_ptr<GestureRecognizer>> recognizers = mTouchRecognizers;
    const bool last = phase == TouchPhase::eEnded || phase == TouchPhase::eCancelled;
    const bool viewCancelledBefore = mTouchViewCancelled;
    if (last) {
        mTouchView = nullptr;
        mTouchViewHold.reset();
        mTouchRecognizers.clear();
        mTouchViewCancelled = false;
    }

    const std::vector<Touch> touches{Touch(view, point)};
    bool cancelView = false;
    for (const std::shared_ptr<GestureRecognizer>& recognizer : recognizers) {
        // Disabled during the touch: it has cancelled its gesture and hears no more of it.
        if (recognizer->isEnabled())
            deliverTouches(*recognizer, phase, touches);
        cancelView = cancelView || (recognizer->getCancelsTouchesInView() && recognizer->hasRecognized());
    }
    if (last)
        for (const std::shared_ptr<GestureRecognizer>& recognizer : recognizers)
            recognizer->reset();

    if (viewCancelledBefore)
        return true;
    const TouchList viewTouches{view->convertPointFromView(point, this)};
    if (cancelView) {
        if (!last)
            mTouchViewCancelled = true;
        view->touchesCancelled(viewTouches);
        return true;
    }
    deliverTouches(*view, phase, viewTouches);
    return true;
}

std::string Window::dumpTree()
{
    layoutIfNeeded();
    std::string out;
    dump(*this, 0, out);
    return out;
}

} // namespace platform
