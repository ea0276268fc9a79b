#include "platform/controls/TextView.h"

#include <algorithm>
#include <cmath>

namespace platform {

TextView::TextView(const Rect& frame) : View(frame)
{
    mStyle.mLines = 0;
}

void TextView::setFontSize(double size)
{
    if (size > 0.0 && std::isfinite(size))
        mStyle.mFontSize = size;
}

void TextView::drawContent(Painter& painter) const
{
    if (mText.empty())
        return;
    const Rect& bounds = painter.getBounds();
    // The painter centres a block in the rectangle it is given: given just the block's height, it starts at
    // the top.
    const Size block = Painter::measureText(mText, mStyle, bounds.size.width);
    painter.drawText(mText, {bounds.origin, {bounds.size.width, std::min(block.height, bounds.size.height)}},
                     mStyle);
}

} // namespace platform
