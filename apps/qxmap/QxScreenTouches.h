#pragma once
// How the session's steps touch the SDK's screens as a user does: a view found by the name the screen gave it,
// only while the user can see it, and a tap at a point of the window.
#include "platform/layout/Geometry.h"

#include <string>

namespace platform {
class View;
class Window;
} // namespace platform

// The view named `identifier` when it and every view above it are shown and not faded out; null otherwise.
platform::View* shownView(platform::Window& window, const std::string& identifier);
// The centre of the view, in the window's points.
platform::Point centreOf(const platform::View& view);
// A finger down and up at `point`, after a layout; false when no view took the touch.
bool tap(platform::Window& window, const platform::Point& point);
