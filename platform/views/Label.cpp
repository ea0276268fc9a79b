/*
 * Holds a text and its style, and turns them into a measured size and a painted text. Setters that
 * affect the size drop unchanged values and otherwise mark the view for a new constraint solve,
 * while the enabled state changes only the painting. For a label of several lines the size depends
 * on the width, so a layout that brings a new width asks for that solve again.
 */
#include "platform/views/Label.h"

#include <cmath>

namespace platform {

Label::Label(const Rect& frame) : View(frame)
{
    setUserInteractionEnabled(false);
}

void Label::setText(const std::string& text)
{
    // An equal string still goes through when the old content has attributes, since a plain text
    // must drop them.
    if (text == mContent.mText && !mContent.hasAttributes())
        return;
    mContent = AttributedString(text);
    invalidateIntrinsicContentSize();
}

void Label::setAttributedText(const AttributedString& text)
{
    if (text == mContent)
        return;
    mContent = text;
    invalidateIntrinsicContentSize();
}

void Label::setFontSize(double size)
{
    if (!std::isfinite(size) || size <= 0.0 || size == mStyle.mFontSize)
        return;
    mStyle.mFontSize = size;
    invalidateIntrinsicContentSize();
}

void Label::setBold(bool bold)
{
    if (bold == mStyle.mBold)
        return;
    mStyle.mBold = bold;
    invalidateIntrinsicContentSize();
}

void Label::setNumberOfLines(int lines)
{
    lines = lines < 0 ? 0 : lines;
    if (lines == mStyle.mLines)
        return;
    mStyle.mLines = lines;
    invalidateIntrinsicContentSize();
}

Size Label::intrinsicContentSize() const
{
    if (mContent.mText.empty() && !mContent.hasAttachment())
        return {0.0, 0.0};
    const double width = mStyle.mLines != 1 ? getBounds().size.width : 0.0;
    const Size size = Painter::measureText(mContent, mStyle, width);
    return {std::ceil(size.width), std::ceil(size.height)};
}

void Label::layoutSubviews()
{
    View::layoutSubviews();
    const double width = getBounds().size.width;
    if (width == mLaidOutWidth)
        return;
    mLaidOutWidth = width;
    if (mStyle.mLines != 1)
        invalidateIntrinsicContentSize();
}

void Label::setEnabled(bool enabled)
{
    mEnabled = enabled;
}

void Label::drawContent(Painter& painter) const
{
    if (mEnabled) {
        painter.drawText(mContent, getBounds(), mStyle);
        return;
    }
    constexpr double kDimmed = 0.4;
    TextStyle style = mStyle;
    style.mColor.alpha *= kDimmed;
    AttributedString content = mContent;
    // Ranges bring their own colours, so dimming the style alone would leave them at full
    // strength; an alpha of 0.5 becomes 0.2.
    for (AttributedString::ColorRange& range : content.mColors)
        range.mColor.alpha *= kDimmed;
    painter.drawText(content, getBounds(), style);
}

} // namespace platform
