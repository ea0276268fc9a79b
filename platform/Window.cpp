#include "platform/Window.h"

#include <algorithm>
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

} // namespace

Window::Window(const Rect& frame) : View(frame)
{
    moveToWindow(this);
    windows().push_back(this);
}

Window::~Window()
{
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
