#pragma once

#include "platform/views/View.h"

namespace platform {

// A row of dots, one per page, the current page's dot in its own tint: it shows which page of a paged
// view is on show. The dots (scDotSize across, scDotSpacing apart) are centred in the bounds. It only
// shows the page it is told. Main thread only.
class PageControl : public View
{
public:
    static constexpr double scDotSize = 7.0;
    static constexpr double scDotSpacing = 9.0;
    static constexpr double scHeight = 37.0;

    explicit PageControl(const Rect& frame);

    const char* getClassName() const override { return "PageControl"; }
    // "page 2 of 5" (counted from 1); nothing without pages.
    std::string getDumpText() const override;

    int getNumberOfPages() const { return mNumberOfPages; }
    // Negative counts as 0; the current page follows into the range.
    void setNumberOfPages(int pages);
    // 0 without pages.
    int getCurrentPage() const { return mCurrentPage; }
    // Kept within 0 … pages − 1.
    void setCurrentPage(int page);

    // White at a third of full opacity by default.
    const Color& getPageIndicatorTintColor() const { return mPageTint; }
    void setPageIndicatorTintColor(const Color& color) { mPageTint = color; }
    // White by default.
    const Color& getCurrentPageIndicatorTintColor() const { return mCurrentPageTint; }
    void setCurrentPageIndicatorTintColor(const Color& color) { mCurrentPageTint = color; }

    // Wide enough for the dots, scHeight high; nothing wide without pages.
    Size intrinsicContentSize() const override;
    void drawContent(Painter& painter) const override;

private:
    int mNumberOfPages = 0;
    int mCurrentPage = 0;
    Color mPageTint{1.0, 1.0, 1.0, 1.0 / 3.0};
    Color mCurrentPageTint{1.0, 1.0, 1.0, 1.0};
};

} // namespace platform
