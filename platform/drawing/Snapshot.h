#pragma once

#include "platform/drawing/Image.h"
#include "platform/runtime/Error.h"

#include <string>

namespace platform {

class Window;

// What a window shows, as a picture at the window's content scale: its views told they are about to be
// painted (View::willPaint), then the tree laid out and painted
// (ViewPainter), a renderer's view drawn as its last frame at its place. Main thread only.
class Snapshot
{
public:
    // The window's bounds at its scale, each side rounded up to whole pixels; an empty image for a window
    // without area or larger than scMaxImageSide pixels on a side.
    static Image capture(Window& window);
    // capture() written as a PNG file. False (with the reason) when there is nothing to write or the file
    // cannot be written.
    static bool writePng(Window& window, const std::string& path, Error* error = nullptr);
};

} // namespace platform
