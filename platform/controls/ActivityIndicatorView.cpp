/*
 * Shows a turning wheel without a timer of its own: starting only notes the clock's reading, and
 * each paint works out the bright spoke from the time gone by since then. Whether the view is
 * hidden follows from two flags, the one for running and the one for hiding when stopped.
 */
#include "platform/controls/ActivityIndicatorView.h"

#include "platform/drawing/Painter.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace platform {

ActivityIndicatorView::ActivityIndicatorView(Style style) : View(Rect{{}, {mscSize, mscSize}}), mStyle(style)
{
    setHidden(mHidesWhenStopped);
}

void ActivityIndicatorView::startAnimating()
{
    if (mAnimating)
        return;
    mAnimating = true;
    mStart = RunLoop::now();
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating()
{
    mAnimating = false;
    if (mHidesWhenStopped)
        setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    // While the wheel turns the choice is only noted, and stopAnimating acts on it later.
    mHidesWhenStopped = hides;
    if (!mAnimating)
        setHidden(hides);
}

int ActivityIndicatorView::brightSpoke() const
{
    if (!mAnimating)
        return 0;
    const double elapsed = std::chrono::duration<double>(RunLoop::now() - mStart).count();
    // The tiny addition keeps a product that lands just under a whole number from flooring to the
    // step before. At 0.25 s, 0.25 * 12 gives step 3.
    const long step = std::lround(std::floor(std::max(0.0, elapsed) * mscSpokes / mscPeriod + 1e-9));
    return int(step % mscSpokes);
}

void ActivityIndicatorView::drawContent(Painter& painter) const
{
    // Drawn at 20 points in the middle of the bounds, whatever their size.
    const Rect& bounds = painter.getBounds();
    const double cx = bounds.origin.x + bounds.size.width / 2, cy = bounds.origin.y + bounds.size.height / 2;
    const double unit = mscSize / 20.0;
    const int bright = brightSpoke();
    for (int spoke = 0; spoke < mscSpokes; ++spoke) {
        // Spokes behind the bright one fade: the wheel seems to turn clockwise.
        const int behind = (bright - spoke + mscSpokes) % mscSpokes;
        // Ten spokes behind gives 0.25; the eleventh would give 0.175 and is held at 0.25.
        const double alpha = std::max(0.25, 1.0 - behind * 0.075);
        const double angle = spoke * 2.0 * M_PI / mscSpokes;
        const double dx = std::sin(angle), dy = -std::cos(angle);
        painter.strokeLine({cx + dx * 5.0 * unit, cy + dy * 5.0 * unit},
                           {cx + dx * 8.5 * unit, cy + dy * 8.5 * unit},
                           Color{mColor.red, mColor.green, mColor.blue, mColor.alpha * alpha}, 2.0 * unit);
    }
}

} // namespace platform
