#pragma once

#include "platform/drawing/AttributedString.h"
#include "platform/drawing/Painter.h"
#include "platform/views/View.h"

#include <string>

namespace platform {

// A text in the system font: its colour, size in points, regular or bold, alignment and number of lines
// (0: as many as the height holds). The text may carry colour ranges and an inline image (an attributed
// text); setting a plain text drops them. Longer texts wrap at word boundaries and end in an ellipsis where they
// are cut. The text block is centred vertically in the bounds. Touches pass through a label by default.
class Label : public View
{
public:
    explicit Label(const Rect& frame = {});

    const std::string& getText() const { return mContent.mText; }
    void setText(const std::string& text);
    const AttributedString& getAttributedText() const { return mContent; }
    // Ranges over the label's colour; the text colour, font and alignment stay the label's.
    void setAttributedText(const AttributedString& text);
    const Color& getTextColor() const { return mStyle.mColor; }
    void setTextColor(const Color& color) { mStyle.mColor = color; }
    double getFontSize() const { return mStyle.mFontSize; }
    // Sizes that are not positive and finite are ignored.
    void setFontSize(double size);
    bool isBold() const { return mStyle.mBold; }
    // The system font of the same size, bold or regular.
    void setBold(bool bold);
    TextStyle::Alignment getTextAlignment() const { return mStyle.mAlignment; }
    void setTextAlignment(TextStyle::Alignment alignment) { mStyle.mAlignment = alignment; }
    int getNumberOfLines() const { return mStyle.mLines; }
    // Negative counts are 0.
    void setNumberOfLines(int lines);

    // A disabled label draws its text dimmed (colour ranges too), as a control it names is disabled.
    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool enabled);

    // The text's size rounded up to whole points: on one line, or, for a label of more lines than one,
    // wrapped at the width the label has (when it has one).
    Size intrinsicContentSize() const override;
    // A label of more lines than one whose width changed asks for its size again: it wraps differently.
    void layoutSubviews() override;
    void drawContent(Painter& painter) const override;

    const char* getClassName() const override { return "Label"; }
    std::string getDumpText() const override { return mContent.mText; }

private:
    AttributedString mContent;
    TextStyle mStyle;
    // The width the last layout saw.
    double mLaidOutWidth = 0.0;
    bool mEnabled = true;
};

} // namespace platform
