#pragma once

#include "platform/drawing/Painter.h"
#include "platform/views/View.h"

#include <string>

namespace platform {

// A block of text read from the top of its bounds down, wrapped at word boundaries to its width, as many
// lines as the height holds (the last one cut with an ellipsis). Unlike a label it does not centre its text
// vertically and takes any number of lines. It shows text only: nothing is edited or selected. Main thread
// only.
class TextView : public View
{
public:
    explicit TextView(const Rect& frame = {});

    const std::string& getText() const { return mText; }
    void setText(const std::string& text) { mText = text; }
    // Black by default.
    const Color& getTextColor() const { return mStyle.mColor; }
    void setTextColor(const Color& color) { mStyle.mColor = color; }
    double getFontSize() const { return mStyle.mFontSize; }
    // Sizes that are not positive and finite are ignored.
    void setFontSize(double size);
    TextStyle::Alignment getTextAlignment() const { return mStyle.mAlignment; }
    void setTextAlignment(TextStyle::Alignment alignment) { mStyle.mAlignment = alignment; }

    void drawContent(Painter& painter) const override;

    const char* getClassName() const override { return "TextView"; }
    std::string getDumpText() const override { return mText; }

private:
    std::string mText;
    TextStyle mStyle;
};

} // namespace platform
