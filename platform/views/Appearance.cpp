/*
 * Holds the current style and has the windows announce its changes.
 */
#include "platform/views/Appearance.h"

#include "platform/views/Window.h"

namespace platform {

namespace {
Appearance::Style gStyle = Appearance::eLight;
}

Appearance::Style Appearance::current()
{
    return gStyle;
}

void Appearance::setCurrent(Style style)
{
    if (style == gStyle)
        return;
    const Style previous = gStyle;
    // Stored before the announcement, so that a view asking current() in response gets the new
    // style.
    gStyle = style;
    Window::announceAppearanceChange(previous);
}

} // namespace platform
