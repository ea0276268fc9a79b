// The navigation screens' small controls: the progress bar's value and the side it fills from, the text view's
// top-aligned text and the spinner's colour.
#include "platform/controls/ActivityIndicatorView.h"
#include "platform/controls/ProgressView.h"
#include "platform/controls/TextView.h"
#include "platform/drawing/Image.h"
#include "platform/drawing/Snapshot.h"
#include "platform/runtime/Application.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace platform;

namespace {

const Color scWhite{1, 1, 1, 1};
const Color scRed{1, 0, 0, 1};
const Color scBlue{0, 0, 1, 1};

// Restores left to right however the test ends.
struct RightToLeftScope
{
    explicit RightToLeftScope(bool rightToLeft)
    {
        Application::sharedApplication().setUserInterfaceLayoutDirection(
            rightToLeft ? Application::LayoutDirection::eRightToLeft : Application::LayoutDirection::eLeftToRight);
    }
    ~RightToLeftScope()
    {
        Application::sharedApplication().setUserInterfaceLayoutDirection(
            Application::LayoutDirection::eLeftToRight);
    }
};

bool isColour(const Image& image, int x, int y, const Color& colour)
{
    const std::uint8_t* p = image.pixel(int(x * image.mScale), int(y * image.mScale));
    return std::abs(p[0] - colour.red * 255) < 8 && std::abs(p[1] - colour.green * 255) < 8 &&
           std::abs(p[2] - colour.blue * 255) < 8;
}

// The first and last rows (in points) of the picture where a pixel is inked (its green falls, for black and red
// text on white).
std::pair<int, int> inkedRows(const Image& image)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.mHeight; ++y)
        for (int x = 0; x < image.mWidth; ++x)
            if (image.pixel(x, y)[1] < 128) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return {int(first / image.mScale), int(last / image.mScale)};
}

} // namespace

TEST(ProgressAndTextView, ProgressStaysWithinZeroAndOne)
{
    ProgressView progress;
    const struct
    {
        float mGiven;
        float mKept;
        const char* mDump;
    } cases[] = {{0.25f, 0.25f, "25%"},
                 {-0.5f, 0.0f, "0%"},
                 {3.0f, 1.0f, "100%"},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f, "0%"},
                 {2.0f / 3.0f, 2.0f / 3.0f, "67%"}};
    for (const auto& c : cases) {
        progress.setProgress(c.mGiven);
        EXPECT_EQ(progress.getProgress(), c.mKept) << c.mGiven;
        EXPECT_EQ(progress.getDumpText(), c.mDump) << c.mGiven;
    }
    EXPECT_EQ(progress.intrinsicContentSize().height, ProgressView::scHeight);
}

// A quarter filled: the progress tint covers the leading quarter only, the left one or, right to left, the
// right one; the track tint the rest.
TEST(ProgressAndTextView, ProgressFillsFromTheLeadingEdge)
{
    for (const bool rightToLeft : {false, true}) {
        const RightToLeftScope scope(rightToLeft);
        Window window(Rect{{0, 0}, {200, 20}});
        window.setBackgroundColor(scWhite);
        auto progress = std::make_shared<ProgressView>(Rect{{0, 0}, {200, 20}});
        progress->setProgressTintColor(scRed);
        progress->setTrackTintColor(scBlue);
        progress->setProgress(0.25f);
        window.addSubview(progress);
        const Image picture = Snapshot::capture(window);
        const int filled = rightToLeft ? 175 : 25, track = rightToLeft ? 25 : 175;
        EXPECT_TRUE(isColour(picture, filled, 10, scRed)) << (rightToLeft ? "rtl" : "ltr");
        EXPECT_TRUE(isColour(picture, track, 10, scBlue)) << (rightToLeft ? "rtl" : "ltr");
        EXPECT_TRUE(isColour(picture, 100, 10, scBlue)) << (rightToLeft ? "rtl" : "ltr");
    }
}

// One line in a tall view: the text view sets it at the top, where a label centres it; in its colour.
TEST(ProgressAndTextView, TextViewTextStartsAtTheTopInItsColour)
{
    Window window(Rect{{0, 0}, {300, 200}});
    window.setBackgroundColor(scWhite);
    auto text = std::make_shared<TextView>(Rect{{0, 0}, {300, 200}});
    text->setText("Preparing your route");
    text->setTextColor(scRed);
    text->setFontSize(20);
    window.addSubview(text);
    const Image topAligned = Snapshot::capture(window);
    const auto [top, bottom] = inkedRows(topAligned);
    EXPECT_GE(top, 0);
    EXPECT_LT(bottom, 30) << "one line at the top";
    bool red = false;
    for (int x = 0; x < 300 && !red; ++x)
        for (int y = top; y <= bottom && !red; ++y)
            red = isColour(topAligned, x, y, scRed);
    EXPECT_TRUE(red);
    EXPECT_EQ(text->getDumpText(), "Preparing your route");

    // A long text wraps and runs on downwards.
    text->setText("Walk along the corridor past the shops and the fountain, then take the escalator up to the "
                  "second floor and turn left at the top");
    const auto [wrappedTop, wrappedBottom] = inkedRows(Snapshot::capture(window));
    EXPECT_EQ(wrappedTop, top);
    EXPECT_GT(wrappedBottom, 60);

    text->removeFromSuperview();
    auto label = std::make_shared<Label>(Rect{{0, 0}, {300, 200}});
    label->setText("Preparing your route");
    label->setFontSize(20);
    window.addSubview(label);
    EXPECT_GT(inkedRows(Snapshot::capture(window)).first, 80) << "a label centres the same line";
}

TEST(ProgressAndTextView, TheSpinnerTakesItsColour)
{
    Window window(Rect{{0, 0}, {20, 20}});
    window.setBackgroundColor(scWhite);
    auto spinner = std::make_shared<ActivityIndicatorView>();
    spinner->setColor(scRed);
    spinner->startAnimating();
    window.addSubview(spinner);
    // The bright spoke (0) points up from the centre.
    EXPECT_TRUE(isColour(Snapshot::capture(window), 10, 3, scRed));
    EXPECT_EQ(spinner->getColor(), scRed);
}
