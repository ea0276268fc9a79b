/*
 * Holds a page count and a current page, and paints one dot for each page. The setters keep the
 * current page within the count, so painting and the dump text can use it unchecked.
 */
#include "platform/controls/PageControl.h"

#include "platform/drawing/Painter.h"

#include <algorithm>

namespace platform {

namespace {

double rowWidth(int pages)
{
    // Gaps lie only between dots: 5 pages take 5 * 7 + 4 * 9 = 71 points.
    return pages > 0 ? pages * PageControl::scDotSize + (pages - 1) * PageControl::scDotSpacing : 0.0;
}

} // namespace

PageControl::PageControl(const Rect& frame) : View(frame) {}

std::string PageControl::getDumpText() const
{
    if (mNumberOfPages <= 0)
        return {};
    return "page " + std::to_string(mCurrentPage + 1) + " of " + std::to_string(mNumberOfPages);
}

void PageControl::setNumberOfPages(int pages)
{
    pages = std::max(0, pages);
    if (pages == mNumberOfPages)
        return;
    mNumberOfPages = pages;
    // Clamps the current page again: going from 5 pages to 3 moves page 4 to page 2.
    setCurrentPage(mCurrentPage);
    invalidateIntrinsicContentSize();
}

void PageControl::setCurrentPage(int page)
{
    // Without pages the inner max keeps the upper limit at 0, as std::clamp needs limits in order.
    mCurrentPage = std::clamp(page, 0, std::max(0, mNumberOfPages - 1));
}

Size PageControl::intrinsicContentSize() const
{
    return {rowWidth(mNumberOfPages), scHeight};
}

void PageControl::drawContent(Painter& painter) const
{
    const Rect& bounds = painter.getBounds();
    const double left = bounds.origin.x + (bounds.size.width - rowWidth(mNumberOfPages)) / 2.0;
    const double top = bounds.origin.y + (bounds.size.height - scDotSize) / 2.0;
    for (int page = 0; page < mNumberOfPages; ++page) {
        const Rect dot{{left + page * (scDotSize + scDotSpacing), top}, {scDotSize, scDotSize}};
        painter.fillRoundedRect(dot, scDotSize / 2.0, page == mCurrentPage ? mCurrentPageTint : mPageTint);
    }
}

} // namespace platform
