#pragma once

#include "text/QxTextCommand.h"

#include <memory>
#include <string>

// One text queued for the screen overlay's next frame: the overlay font lays entries out in queue order
// (QxOverlayFont::buildText). Main thread only, like the queue that holds it.
struct QxOverlayTextEntry
{
    // Applied to the layout before the text; may be null.
    std::unique_ptr<QxTextCommand> mCommand;
    std::string mText;
};
