/*
 * Answers a hit test from the subviews alone, stopping at the first that claims the point.
 */
#include "sdk/views/ZQRPassThroughView.h"

bool ZQRPassThroughView::pointInside(const platform::Point& point) const
{
    for (const std::shared_ptr<platform::View>& subview : getSubviews()) {
        if (subview->isHidden() || subview->getAlpha() <= 0.0 || !subview->isUserInteractionEnabled())
            continue;
        // Each subview tests the point in its own coordinates.
        if (subview->pointInside(subview->convertPointFromView(point, this)))
            return true;
    }
    return false;
}
