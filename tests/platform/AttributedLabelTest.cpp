#include "support/ImageCompare.h"
#include "support/TestFiles.h"

#include "platform/drawing/AttributedString.h"
#include "platform/drawing/Image.h"
#include "platform/drawing/Painter.h"
#include "platform/drawing/Snapshot.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

using namespace platform;

namespace {

// Text edges move by a grey step where a library's rounding differs; nothing else may.
constexpr int scAttributedThreshold = 8;
constexpr double scAttributedFraction = 0.003;

const Color scRangeRed{1, 0, 0, 1};
const Color scRangeBlue{0, 0, 1, 1};
const Color scAttachmentGreen{0, 0.6, 0, 1};

// A square of one colour, `points` on a side at scale 2.
std::shared_ptr<const Image> attachmentSquare(double points, const Color& color)
{
    return std::make_shared<const Image>(Image::solid(color, int(points * 2), int(points * 2), 2.0));
}

// "Take the lift to Level 2": "lift" red, "Level 2" blue, the rest the label's black, a green 14-point
// square before "lift".
AttributedString liftInstruction()
{
    AttributedString text("Take the lift to Level 2");
    text.addColor(9, 4, scRangeRed);
    text.addColor(17, 7, scRangeBlue);
    text.setAttachment(attachmentSquare(14, scAttachmentGreen), 9);
    return text;
}

struct ColourCounts
{
    int red = 0, blue = 0, green = 0, dark = 0;
};

// Pixels near each pure colour in the columns [from, to) of the picture (pixels).
ColourCounts countColours(const Image& picture, int from, int to)
{
    ColourCounts counts;
    for (int y = 0; y < picture.mHeight; ++y)
        for (int x = from; x < to && x < picture.mWidth; ++x) {
            const std::uint8_t* p = picture.pixel(x, y);
            if (p[0] > 200 && p[1] < 80 && p[2] < 80)
                ++counts.red;
            else if (p[2] > 200 && p[0] < 80 && p[1] < 80)
                ++counts.blue;
            else if (p[1] > 120 && p[0] < 40 && p[2] < 40)
                ++counts.green;
            else if (p[0] < 60 && p[1] < 60 && p[2] < 60)
                ++counts.dark;
        }
    return counts;
}

// A window of 260 x 40 points at scale 2 holding one label across it.
struct AttributedLabelWindow
{
    Window mWindow{Rect{{0, 0}, {260, 40}}};
    std::shared_ptr<Label> mLabel = std::make_shared<Label>(Rect{{10, 0}, {240, 40}});
    AttributedLabelWindow()
    {
        mWindow.setContentScaleFactor(2.0);
        mWindow.setBackgroundColor(Color{1, 1, 1, 1});
        mLabel->setFontSize(15);
        mWindow.addSubview(mLabel);
    }
};

} // namespace

TEST(AttributedLabel, ColourRangesAndAnAttachmentMatchTheirPicture)
{
    AttributedLabelWindow window;
    window.mLabel->setAttributedText(liftInstruction());
    const Image picture = Snapshot::capture(window.mWindow);
    Image expected;
    Error error;
    EXPECT_TRUE(readPng(testDataPath("paint/attributed-label.png"), expected, &error)) << error.mReason;
    EXPECT_TRUE(
        matchesPicture(picture, expected, scAttributedThreshold, scAttributedFraction, "attributed-label"));
}

// Wherever the expected picture came from: the text before the image is black, the image stands between
// it and the red word, the blue words come last; the image widens the measured text; a plain text drops
// every attribute and paints as before.
TEST(AttributedLabel, RangesColourTheirOwnWordsAndPlainTextDropsThem)
{
    AttributedLabelWindow window;
    Label& label = *window.mLabel;
    TextStyle style;
    style.mFontSize = 15;
    const double before = Painter::measureText("Take the ", style).width;
    const double plain = Painter::measureText("Take the lift to Level 2", style).width;

    label.setAttributedText(liftInstruction());
    EXPECT_EQ(label.getText(), "Take the lift to Level 2");
    EXPECT_NEAR(label.intrinsicContentSize().width, std::ceil(plain + 14), 1.0);
    const Image picture = Snapshot::capture(window.mWindow);
    // Columns in pixels: the label starts at 10 points.
    const int textStart = 20, imageStart = int((10 + before) * 2), imageEnd = imageStart + 28;
    const ColourCounts head = countColours(picture, textStart, imageStart - 1);
    EXPECT_GT(head.dark, 50);
    EXPECT_EQ(head.red + head.blue + head.green, 0);
    const ColourCounts image = countColours(picture, imageStart + 2, imageEnd - 2);
    EXPECT_GT(image.green, 24 * 24);
    EXPECT_EQ(image.red + image.blue, 0);
    const ColourCounts tail = countColours(picture, imageEnd + 1, picture.mWidth);
    EXPECT_GT(tail.red, 30);
    EXPECT_GT(tail.blue, 60);
    EXPECT_EQ(tail.green, 0);

    label.setText("Take the lift to Level 2");
    EXPECT_FALSE(label.getAttributedText().hasAttributes());
    EXPECT_NEAR(label.intrinsicContentSize().width, std::ceil(plain), 1.0);
    const ColourCounts after = countColours(Snapshot::capture(window.mWindow), 0, picture.mWidth);
    EXPECT_EQ(after.red + after.blue + after.green, 0);
    EXPECT_GT(after.dark, head.dark);
}

// Ranges past the end or inside a character are cut to whole characters; a later range wins where it
// overlaps an earlier one; an attachment past the end stands after the text.
TEST(AttributedLabel, OddRangesAndPositionsStayInsideTheText)
{
    TextStyle style;
    style.mFontSize = 15;
    AttributedString text("Caf\xC3\xA9 Ost");
    text.addColor(4, 100, scRangeRed); // from inside the é to past the end
    text.addColor(0, 3, scRangeBlue);
    text.addColor(1, 1, scRangeRed);
    text.setAttachment(attachmentSquare(10, scAttachmentGreen), 1000);
    const double plain = Painter::measureText(text.mText, style).width;
    EXPECT_NEAR(Painter::measureText(text, style).width, plain + 10, 0.5);

    AttributedLabelWindow window;
    window.mLabel->setAttributedText(text);
    const Image picture = Snapshot::capture(window.mWindow);
    const ColourCounts all = countColours(picture, 0, picture.mWidth);
    EXPECT_GT(all.red, 30);
    EXPECT_GT(all.blue, 10);
    EXPECT_GT(all.green, 16 * 16);
    // The image follows the text.
    const int textEnd = int((10 + plain) * 2);
    EXPECT_EQ(countColours(picture, 0, textEnd).green, 0);

    AttributedString empty;
    empty.addColor(0, 5, scRangeRed);
    window.mLabel->setAttributedText(empty);
    EXPECT_EQ(window.mLabel->intrinsicContentSize(), (Size{0, 0}));
    Snapshot::capture(window.mWindow);
}
