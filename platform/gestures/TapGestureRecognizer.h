#pragma once

#include "platform/gestures/GestureRecognizer.h"

namespace platform {

// A single tap of one finger: it goes down and lifts without straying scMaximumMovement points or more
// from where it went down. The tap is recognised when the finger lifts (the actions hear eEnded); a finger
// that strays, or a cancelled touch, fails it silently. Main thread only.
class TapGestureRecognizer : public GestureRecognizer
{
public:
    static constexpr double scMaximumMovement = 10.0;

    // Where the finger went down (and lifted), in `view` (null: the window).
    Point locationInView(const View* view) const;

    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;
    void reset() override;

private:
    bool mTracking = false;
    // Window coordinates.
    Point mStart;
};

} // namespace platform
