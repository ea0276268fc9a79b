/*
 * Stores progress as a fraction from 0 to 1 and paints it as a second rounded bar over the track.
 */
#include "platform/controls/ProgressView.h"

#include "platform/drawing/Painter.h"
#include "platform/runtime/Application.h"

#include <algorithm>
#include <cmath>

namespace platform {

ProgressView::ProgressView(const Rect& frame) : View(frame) {}

std::string ProgressView::getDumpText() const
{
    return std::to_string(std::lround(mProgress * 100.0)) + "%";
}

void ProgressView::setProgress(float progress)
{
    // NaN is caught first because it would pass through std::clamp unchanged.
    mProgress = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
}

void ProgressView::drawContent(Painter& painter) const
{
    const Rect& bounds = painter.getBounds();
    const double radius = bounds.size.height / 2.0;
    painter.fillRoundedRect(bounds, radius, mTrackTint);
    const double filled = bounds.size.width * mProgress;
    if (filled <= 0.0)
        return;
    const bool rightToLeft = Application::sharedApplication().isRightToLeft();
    // The filled part ends at the right edge in a right-to-left layout: 200 points at 0.25 fill
    // 50, starting 150 from the left.
    const double left = rightToLeft ? bounds.origin.x + bounds.size.width - filled : bounds.origin.x;
    painter.fillRoundedRect({{left, bounds.origin.y}, {filled, bounds.size.height}}, radius, mProgressTint);
}

} // namespace platform
