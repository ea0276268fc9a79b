#pragma once

#include "platform/drawing/Image.h"
#include "platform/views/View.h"

namespace platform {

// An image in the bounds, placed by the content mode; it is not clipped to the bounds unless the view
// clips. Touches pass through an image view by default.
class ImageView : public View
{
public:
    enum class ContentMode
    {
        // Stretched to the bounds.
        eScaleToFill,
        // As large as fits whole, proportions kept, centred.
        eScaleAspectFit,
        // As small as covers the bounds, proportions kept, centred.
        eScaleAspectFill,
        // At its own size in points, centred.
        eCenter
    };

    explicit ImageView(const Rect& frame = {});
    // Framed at the origin with the image's size in points.
    explicit ImageView(const Image& image);

    const Image& getImage() const { return mImage; }
    void setImage(const Image& image);
    ContentMode getContentMode() const { return mContentMode; }
    void setContentMode(ContentMode mode) { mContentMode = mode; }

    // Where the image is drawn, in the bounds; an empty rectangle without an image.
    Rect imageRect() const;

    // The image's size in points; none without an image.
    Size intrinsicContentSize() const override;
    void drawContent(Painter& painter) const override;

    const char* getClassName() const override { return "ImageView"; }

private:
    Image mImage;
    ContentMode mContentMode = ContentMode::eScaleToFill;
};

} // namespace platform
