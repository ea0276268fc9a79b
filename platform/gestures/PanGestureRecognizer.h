#pragma once

#include "platform/gestures/GestureRecognizer.h"
#include "platform/runtime/RunLoop.h"

#include <deque>

namespace platform {

// A drag of one finger: it begins once the finger has moved scMinimumDistance points from where it went
// down, reports every further move as eChanged and ends when the finger lifts (eCancelled when the touch
// is cancelled). A touch that lifts before moving that far fails without calling the actions.
//
// The translation is the finger's travel since it went down (or since the last setTranslation); the
// velocity is its speed over the last scVelocityWindow of the run loop's time (virtual under a
// VirtualClock), points per second, 0 when it rested that long. Both are measured in the coordinate system
// of the view asked about (null: the window's). Main thread only.
class PanGestureRecognizer : public GestureRecognizer
{
public:
    static constexpr double scMinimumDistance = 10.0;
    static constexpr RunLoop::Clock::duration scVelocityWindow = std::chrono::milliseconds(100);

    Point translationInView(const View* view) const;
    // From now on the translation in `view` reads `translation` at the finger's present place.
    void setTranslation(const Point& translation, const View* view);
    Point velocityInView(const View* view) const;
    // Where the finger is now, in `view` (null: the window).
    Point locationInView(const View* view) const;

    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;
    void reset() override;

private:
    struct Sample
    {
        RunLoop::Clock::time_point mTime;
        Point mLocation;
    };

    // Notes where the finger is now (window coordinates) for the translation and the velocity.
    void addSample(const std::vector<Touch>& touches);
    bool isUnderWay() const;

    bool mTracking = false;
    // Window coordinates: where the translation is measured from, and where the finger is.
    Point mStart;
    Point mCurrent;
    std::deque<Sample> mSamples;
};

} // namespace platform
