#pragma once

#include "maths/QxScreenTransform.h"

#include <functional>

namespace QxEngine {

// The screen as the viewer draws it: the window's size in pixels and the mode the screen is turned to
// (QxScreenTransform: 0 portrait, 2 landscape, 4 landscape the other side), the list of modes that
// nextOrientation steps through, and the transition a turn starts. The frames of a transition draw with the
// full depth range: while the view turns it shows more than the last cull measured.
//
// The list is empty (every entry mode 0, nextOrientation does nothing) until setDefaultModes; the viewer
// sets it when it takes a configuration into use. Main thread only.
class QxScreenOrientation
{
public:
    // `frameClock` gives the frame time in seconds, the time base of transitions and of the device's turns;
    // `turned` is called after each turn that starts a transition, once the screen has its new mode.
    QxScreenOrientation(std::function<double()> frameClock, std::function<void()> turned);
    QxScreenOrientation(const QxScreenOrientation&) = delete;
    QxScreenOrientation& operator=(const QxScreenOrientation&) = delete;

    const QxScreenTransform& getScreen() const { return mScreen; }
    // The window's size; the mode stays.
    void setSize(unsigned width, unsigned height);
    // The list becomes portrait, landscape, portrait, landscape the other side.
    void setDefaultModes();

    // The device turned: a pair (landscape, side) that differs from the last reported one, more than half a
    // second after the last change, turns the screen to mode 0 (portrait), 2 (landscape, side) or 4
    // (landscape, other side) with a transition; other calls are ignored. The last reported pair and the
    // time of the last change are process-wide, as the device they describe is: every viewer shares them,
    // and a viewer made later starts from what earlier ones were told. A last change timed later than the
    // frame clock says now (the engine clock was restarted) does not hold a turn back.
    void deviceOrientation(bool landscape, bool side);
    // The next mode of the list, with a transition of getTransitionDuration() seconds. A turn started during
    // a transition lasts as long as the running one had run: the screen turns back from where it was.
    void nextOrientation();
    // The mode at that index of the list (0 to 3), at once and without transition; other indices are
    // ignored.
    void setOrientationIndex(int index);
    int getOrientationIndex() const { return mIndex; }
    double getTransitionDuration() const { return mTransitionDuration; }

    // A touch point of a window of the given size, in pixels, turned with the screen when it is rotated.
    void mapTouchPoint(float& x, float& y, float width, float height) const;

    // Once per drawn frame: whether the frame falls in a transition and must draw with the full depth range.
    // The first such frame at or after the end of the transition is its last.
    bool takeTransitionFrame();

private:
    static bool msLastLandscape;
    static bool msLastSide;
    static double msLastChange;

    std::function<double()> mFrameClock;
    std::function<void()> mTurned;
    QxScreenTransform mScreen;
    int mModes[4] = {0, 0, 0, 0};
    int mIndex = 0;
    int mModeCount = 0;
    double mTransitionEnd = 0.0;
    double mTransitionDuration = 1.0;
    bool mSettled = true;
};

} // namespace QxEngine
