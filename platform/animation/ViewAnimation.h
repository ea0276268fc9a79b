#pragma once

#include <functional>

namespace platform {

class View;

// Animations of views, as a block: the values that the block sets are the targets. Before the block runs,
// the frame, alpha, transform and background colour of every view in a window (below the window itself)
// and the constant of every constraint those views keep are noted; after it, each value that changed is
// put back and moves to its target over `duration` seconds, starting `delay` seconds from now, on an
// ease-in-out curve (or the curve asked for), set anew at every display tick of the main run loop (virtual
// time under a VirtualClock). So reading a property, painting and hit testing all see the in-flight value. Views
// whose constraints place them (getTranslatesAutoresizingMaskIntoConstraints false) follow their constraints'
// constants through layout rather than animating their frames; but when the block activates or deactivates
// constraints and lays out, the frames that layout moved animate, and layout leaves those frames to the
// animation until it ends. Views outside a window take the values at once.
//
// The completion runs once every animation of its block has ended: with true when all reached their
// targets, with false when one was replaced by a later block's animation of the same property (which
// starts from the in-flight value) or removed. A block that changes nothing completes with true in a later
// turn of the loop. A duration that is not positive sets the values at once. A repeating block runs from its
// start values to its targets again and again and never ends by itself: its completion runs (with false)
// only when it is removed or replaced. Touches reach views while they animate (as with the platform's option
// that allows user interaction). Main thread only.
class ViewAnimation
{
public:
    using Animations = std::function<void()>;
    using Completion = std::function<void(bool finished)>;
    // How the values move from the start to the target over the duration.
    enum class Curve
    {
        eEaseInOut,
        eLinear
    };

    static void animate(double duration, const Animations& animations, Completion completion = {});
    static void animate(double duration, double delay, const Animations& animations, Completion completion = {});
    static void animate(double duration, double delay, Curve curve, const Animations& animations,
                        Completion completion = {});

    // A cubic Bézier timing curve from (0, 0) to (1, 1) with the control points (x1, y1) and (x2, y2): the
    // fraction of the change (y) at each fraction of the duration (x). x1 and x2 are kept within 0..1, so
    // that time only moves forward; y1 and y2 may leave 0..1 (the value then overshoots).
    struct TimingCurve
    {
        double x1 = 0.42;
        double y1 = 0.0;
        double x2 = 0.58;
        double y2 = 1.0;
    };
    struct Options
    {
        double mDelay = 0.0;
        TimingCurve mCurve;
        bool mRepeat = false;
    };
    static void animate(double duration, const Options& options, const Animations& animations,
                        Completion completion = {});

    // Ends the view's animations and those of the constraints whose first item it is: their values jump to
    // their targets, and their completions hear false.
    static void removeAllAnimations(View& view);
    // Whether one of the view's properties is animating (its constraints not counted).
    static bool isAnimating(const View& view);
};

} // namespace platform
