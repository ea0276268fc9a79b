/*
 * Paints the tint colour over the whole bounds when one is set; without it drawContent paints
 * nothing.
 */
#include "platform/tables/TableViewHeaderFooterView.h"

#include "platform/drawing/Painter.h"

namespace platform {

TableViewHeaderFooterView::TableViewHeaderFooterView(const Rect& frame) : View(frame) {}

void TableViewHeaderFooterView::drawContent(Painter& painter) const
{
    if (mTintColor)
        painter.fillRect(getBounds(), *mTintColor);
}

} // namespace platform
