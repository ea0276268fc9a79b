#pragma once

#include "platform/View.h"

namespace platform {

// The root of a tree of views on a screen: its views are "in a window" (View::getWindow) and hear the
// system's appearance changes. A window is its own window. Main thread only.
class Window : public View
{
public:
    explicit Window(const Rect& frame);
    // Takes its subviews out first, so that they hear didMoveToWindow() while the window is whole.
    ~Window() override;

    // Tells every view of every window that the appearance changed from `previous` (Appearance does).
    static void announceAppearanceChange(Appearance::Style previous);
};

} // namespace platform
