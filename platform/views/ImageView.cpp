/*
 * Works out where an image belongs in the view and paints it there. drawContent() asks imageRect()
 * afresh each time, so changes of bounds, mode or image need no stored rectangle updated.
 */
#include "platform/views/ImageView.h"

#include "platform/drawing/Painter.h"

#include <algorithm>

namespace platform {

ImageView::ImageView(const Rect& frame) : View(frame)
{
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const Image& image) : ImageView(Rect{{}, {image.widthInPoints(), image.heightInPoints()}})
{
    mImage = image;
}

void ImageView::setImage(const Image& image)
{
    mImage = image;
    // The intrinsic size comes from the image, so a size worked out from the previous one no
    // longer holds.
    invalidateIntrinsicContentSize();
}

Rect ImageView::imageRect() const
{
    if (mImage.isEmpty())
        return {};
    const Rect& bounds = getBounds();
    const Size own{mImage.widthInPoints(), mImage.heightInPoints()};
    Size size = own;
    switch (mContentMode) {
    case ContentMode::eScaleToFill:
        return bounds;
    case ContentMode::eScaleAspectFit:
    case ContentMode::eScaleAspectFill: {
        const double sx = bounds.size.width / own.width, sy = bounds.size.height / own.height;
        // A 200 by 100 image in 100 by 100 bounds has sx 0.5 and sy 1: fit takes 0.5 and gives 100
        // by 50, fill takes 1 and gives 200 by 100.
        const double factor = mContentMode == ContentMode::eScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        size = {own.width * factor, own.height * factor};
        break;
    }
    case ContentMode::eCenter:
        break;
    }
    // An image larger than the bounds gets a negative offset and overhangs equally on both sides:
    // width 200 in 100 starts at -50.
    return {{bounds.origin.x + (bounds.size.width - size.width) / 2,
             bounds.origin.y + (bounds.size.height - size.height) / 2},
            size};
}

Size ImageView::intrinsicContentSize() const
{
    if (mImage.isEmpty())
        return {kNoIntrinsicMetric, kNoIntrinsicMetric};
    return {mImage.widthInPoints(), mImage.heightInPoints()};
}

void ImageView::drawContent(Painter& painter) const
{
    if (!mImage.isEmpty())
        painter.drawImage(mImage, imageRect());
}

} // namespace platform
