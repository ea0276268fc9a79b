#pragma once

#include "platform/drawing/Color.h"
#include "platform/drawing/Image.h"
#include "platform/layout/Geometry.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A text with colours over parts of it and at most one inline image. Offsets and lengths count bytes of
// the UTF-8 text; a range is cut to the text and widened to whole characters. Parts no range covers take
// the colour of the style the text is set with; where ranges overlap, the later one wins.
struct AttributedString
{
    struct ColorRange
    {
        size_t mStart = 0;
        size_t mLength = 0;
        Color mColor;
        bool operator==(const ColorRange&) const = default;
    };

    // An image set in the line like a character, before the text's byte at `mPosition` (at the end when
    // past it), standing on the baseline. Its size in points is `mSize`, or the image's own when that is
    // not positive.
    struct Attachment
    {
        std::shared_ptr<const Image> mImage;
        size_t mPosition = 0;
        Size mSize;
        bool operator==(const Attachment&) const = default;
    };

    std::string mText;
    std::vector<ColorRange> mColors;
    // None when it holds no image.
    Attachment mAttachment;

    AttributedString() = default;
    explicit AttributedString(std::string text) : mText(std::move(text)) {}

    void addColor(size_t start, size_t length, const Color& color) { mColors.push_back({start, length, color}); }
    void setAttachment(std::shared_ptr<const Image> image, size_t position, const Size& size = {})
    {
        mAttachment = {std::move(image), position, size};
    }
    bool hasAttachment() const { return mAttachment.mImage && !mAttachment.mImage->isEmpty(); }
    // Whether it sets anything the plain text does not.
    bool hasAttributes() const { return !mColors.empty() || hasAttachment(); }
    bool operator==(const AttributedString&) const = default;
};

} // namespace platform
