/*
 * However the bar is built, its corners are rounded by 2.5, half the 5-point height, which makes
 * the ends semicircular.
 */
#include "sdk/views/ZQRDragIndicatorView.h"

ZQRDragIndicatorView::ZQRDragIndicatorView() : ZQRDragIndicatorView(platform::Rect{}) {}

ZQRDragIndicatorView::ZQRDragIndicatorView(const platform::Rect& frame) : platform::View(frame)
{
    setCornerRadius(mscCornerRadius);
}

ZQRDragIndicatorView::ZQRDragIndicatorView(const platform::KeyedArchive& coder) : platform::View(coder)
{
    setCornerRadius(mscCornerRadius);
}
