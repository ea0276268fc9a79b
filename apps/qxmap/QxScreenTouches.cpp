/*
 * Finds a view by its accessibility identifier, works out its centre in the window and sends a
 * touch there; callers chain the three to press a button.
 */
#include "QxScreenTouches.h"

#include "platform/views/View.h"
#include "platform/views/Window.h"

platform::View* shownView(platform::Window& window, const std::string& identifier)
{
    platform::View* view = window.viewWithAccessibilityIdentifier(identifier);
    // Starts at the view itself; when none was found the loop does not run and null is returned.
    for (const platform::View* up = view; up; up = up->getSuperview())
        if (up->isHidden() || up->getAlpha() < 0.01)
            return nullptr;
    return view;
}

platform::Point centreOf(const platform::View& view)
{
    const platform::Rect rect = view.convertRectToView(view.getBounds(), nullptr);
    return {rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2};
}

bool tap(platform::Window& window, const platform::Point& point)
{
    window.layoutIfNeeded();
    if (!window.sendTouch(platform::Window::TouchPhase::eBegan, point))
        return false;
    window.sendTouch(platform::Window::TouchPhase::eEnded, point);
    return true;
}
