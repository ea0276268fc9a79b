#include "support/ImageCompare.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include "platform/controls/ActivityIndicatorView.h"
#include "platform/controls/Button.h"
#include "platform/drawing/Image.h"
#include "platform/drawing/Painter.h"
#include "platform/drawing/Snapshot.h"
#include "platform/layout/LayoutConstraint.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Text edges move by a grey step where a library's rounding differs; nothing else may.
constexpr int scThreshold = 8;
constexpr double scFraction = 0.003;

const Color scWhite{1, 1, 1, 1};
const Color scBlue{0.1, 0.4, 0.9, 1};
const Color scRed{1, 0, 0, 1};

// A filled disc of the colour on transparency, `points` across at `scale`.
Image disc(double points, double scale, const Color& color)
{
    const int side = int(points * scale);
    Image image(side, side, scale);
    const double r = side / 2.0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double dx = x + 0.5 - r, dy = y + 0.5 - r;
            if (dx * dx + dy * dy <= r * r) {
                std::uint8_t* p = image.pixel(x, y);
                p[0] = std::uint8_t(color.red * 255), p[1] = std::uint8_t(color.green * 255);
                p[2] = std::uint8_t(color.blue * 255), p[3] = 255;
            }
        }
    return image;
}

std::shared_ptr<View> plainView(const Rect& frame, const Color& background)
{
    auto view = std::make_shared<View>(frame);
    view->setBackgroundColor(background);
    return view;
}

// A pixel of a picture at a point of the window.
const std::uint8_t* at(const Image& picture, double x, double y)
{
    return picture.pixel(int(x * picture.mScale), int(y * picture.mScale));
}

// The test's tree: a rounded button with an image and a title, a bold label, a shadowed card, an indicator,
// and the painter's other steps (alpha group, border, clipping, a turned view, a hidden view).
struct SmallTree
{
    std::unique_ptr<Window> mWindow;
    std::shared_ptr<Button> mButton;
    std::shared_ptr<ActivityIndicatorView> mIndicator;

    SmallTree()
    {
        mWindow = std::make_unique<Window>(Rect{{0, 0}, {200, 120}});
        mWindow->setContentScaleFactor(2.0);
        mWindow->setBackgroundColor(Color{0.95, 0.95, 0.95, 1});

        mButton = std::make_shared<Button>(Rect{{10, 10}, {90, 32}});
        mButton->setBackgroundColor(scBlue);
        mButton->setCornerRadius(8);
        mButton->setClipsToBounds(true);
        mButton->setImage(disc(14, 2.0, Color{1, 0.8, 0, 1}), Button::State::eNormal);
        mButton->setTitle("Go", Button::State::eNormal);
        mButton->setTitleFont(15, false);
        mWindow->addSubview(mButton);

        auto label = std::make_shared<Label>(Rect{{110, 10}, {80, 32}});
        label->setText("Paint");
        label->setFontSize(18);
        label->setBold(true);
        label->setTextAlignment(TextStyle::Alignment::eCenter);
        label->setTextColor(Color{0.2, 0.2, 0.2, 1});
        mWindow->addSubview(label);

        auto card = plainView(Rect{{10, 60}, {60, 40}}, scWhite);
        card->setCornerRadius(6);
        card->setShadowOpacity(0.5f);
        card->setShadowRadius(4);
        card->setShadowOffset(Size{0, 4});
        card->setShadowColor(Color{0, 0, 0, 1});
        mWindow->addSubview(card);

        mIndicator = std::make_shared<ActivityIndicatorView>();
        mIndicator->setFrame(Rect{{85, 70}, {20, 20}});
        mWindow->addSubview(mIndicator);

        // Half-transparent red with a border; its child reaches out but is clipped.
        auto clip = plainView(Rect{{120, 55}, {30, 30}}, scRed);
        clip->setAlpha(0.5);
        clip->setBorderWidth(2);
        clip->setBorderColor(Color{0, 0, 0, 1});
        clip->setClipsToBounds(true);
        clip->addSubview(plainView(Rect{{15, 15}, {40, 40}}, Color{0, 0.6, 0, 1}));
        mWindow->addSubview(clip);

        auto turned = plainView(Rect{{160, 60}, {30, 10}}, scBlue);
        turned->setTransform(AffineTransform::rotation(M_PI / 2));
        mWindow->addSubview(turned);

        auto hidden = plainView(Rect{{0, 0}, {200, 120}}, scRed);
        hidden->setHidden(true);
        mWindow->addSubview(hidden);
    }
};

} // namespace

// The whole tree against its expected picture, with the indicator a quarter turn on under the virtual clock,
// then probes of what each painting step must do wherever the expected picture came from.
TEST(PaintedViews, ASmallTreeMatchesItsPictureAndEachStepShows)
{
    VirtualClock clock;
    SmallTree tree;
    tree.mIndicator->startAnimating();
    RunLoop::main().advance(std::chrono::milliseconds(250));

    const Image picture = Snapshot::capture(*tree.mWindow);
    ASSERT_EQ(picture.mWidth, 400);
    ASSERT_EQ(picture.mHeight, 240);
    EXPECT_EQ(picture.mScale, 2.0);

    Image expected;
    Error error;
    EXPECT_TRUE(readPng(testDataPath("paint/small-tree.png"), expected, &error)) << error.mReason;
    EXPECT_TRUE(matchesPicture(picture, expected, scThreshold, scFraction, "small-tree"));

    struct Probe
    {
        const char* what;
        double x, y;
        int r, g, b;
    };
    const Probe probes[] = {
        {"window background", 195, 115, 242, 242, 242},
        {"button background inside its rounded corner", 50, 12, 26, 102, 230},
        {"outside the button's rounded corner", 10.5, 10.5, 242, 242, 242},
        {"card", 40, 80, 255, 255, 255},
        {"alpha group: half red over the window", 135, 62, 249, 121, 121},
        {"alpha group: half green child over half red", 140, 75, 121, 198, 121},
        {"clipped: the child does not leave its parent", 153, 88, 242, 242, 242},
        {"border over the child", 149, 80, 121, 121, 121},
        {"turned: tall after a quarter turn", 175, 56, 26, 102, 230},
        {"turned: no longer wide", 162, 65, 242, 242, 242},
    };
    for (const Probe& probe : probes) {
        const std::uint8_t* p = at(picture, probe.x, probe.y);
        EXPECT_NEAR(p[0], probe.r, 2) << probe.what;
        EXPECT_NEAR(p[1], probe.g, 2) << probe.what;
        EXPECT_NEAR(p[2], probe.b, 2) << probe.what;
        EXPECT_EQ(p[3], 255) << probe.what;
    }
    // The shadow darkens below the card and fades away from it; above it (offset down) hardly at all.
    EXPECT_LT(at(picture, 40, 103)[0], 220);
    EXPECT_LT(at(picture, 40, 103)[0], at(picture, 40, 109)[0]);
    EXPECT_GE(at(picture, 40, 56)[0], 240);
    // The bold text and the button's title leave dark and white pixels where they are.
    int dark = 0, white = 0;
    for (double x = 110; x < 190; x += 0.5)
        dark += at(picture, x, 26)[0] < 100 ? 1 : 0;
    for (double x = 50; x < 95; x += 0.5)
        white += at(picture, x, 26)[0] > 200 ? 1 : 0;
    EXPECT_GT(dark, 8);
    EXPECT_GT(white, 4);
}

// The indicator's bright spoke follows the run loop's clock; stopped, it hides, and it shows when started.
TEST(PaintedViews, TheIndicatorTurnsWithTheClockAndHidesWhenStopped)
{
    VirtualClock clock;
    ActivityIndicatorView indicator;
    EXPECT_TRUE(indicator.isHidden());
    EXPECT_EQ(indicator.getFrame().size, (Size{20, 20}));
    indicator.startAnimating();
    EXPECT_FALSE(indicator.isHidden());
    const struct
    {
        int ms;
        int spoke;
    } steps[] = {{0, 0}, {80, 0}, {84, 1}, {500, 6}, {999, 11}, {1000, 0}, {1250, 3}};
    int now = 0;
    for (const auto& step : steps) {
        RunLoop::main().advance(std::chrono::milliseconds(step.ms - now));
        now = step.ms;
        EXPECT_EQ(indicator.brightSpoke(), step.spoke) << "at " << step.ms << " ms";
    }
    // Starting again while it runs keeps its phase.
    indicator.startAnimating();
    EXPECT_EQ(indicator.brightSpoke(), 3);
    indicator.stopAnimating();
    EXPECT_TRUE(indicator.isHidden());
    indicator.setHidesWhenStopped(false);
    EXPECT_FALSE(indicator.isHidden());
}

// Text is measured with fixed font options: the same at every scale, bold wider than regular, larger with
// the font, and wrapped lines stacking up to the number of lines allowed.
TEST(PaintedViews, LabelsMeasureTheirTextTheSameEverywhere)
{
    Label label(Rect{{0, 0}, {100, 40}});
    EXPECT_EQ(label.intrinsicContentSize(), (Size{0, 0}));
    label.setText("Departures");
    label.setFontSize(17);
    const Size regular = label.intrinsicContentSize();
    EXPECT_GT(regular.width, 60);
    EXPECT_LT(regular.width, 110);
    EXPECT_GE(regular.height, 17);
    EXPECT_LE(regular.height, 24);
    label.setContentScaleFactor(3.0);
    EXPECT_EQ(label.intrinsicContentSize(), regular);
    label.setBold(true);
    EXPECT_GT(label.intrinsicContentSize().width, regular.width);
    label.setBold(false);
    label.setFontSize(34);
    EXPECT_GT(label.intrinsicContentSize().width, 1.8 * regular.width);
    label.setFontSize(0); // ignored
    EXPECT_EQ(label.getFontSize(), 34);

    TextStyle style;
    style.mFontSize = 12;
    const std::string text = "a long line of words that cannot fit in the width of a small label at all";
    const Size one = Painter::measureText("word", style);
    style.mLines = 2;
    EXPECT_NEAR(Painter::measureText(text, style, 80).height, 2 * one.height, 0.5);
    style.mLines = 0;
    EXPECT_GT(Painter::measureText(text, style, 80).height, 4 * one.height);
    EXPECT_LE(Painter::measureText(text, style, 80).width, 80);
    EXPECT_EQ(Painter::measureText("", style).height, one.height);
}

// Where each content mode puts a 40 x 20 point image (80 x 40 pixels at scale 2) in 30 x 30 point bounds.
TEST(PaintedViews, ImageViewsPlaceTheirImageByContentMode)
{
    ImageView view(Rect{{5, 5}, {30, 30}});
    EXPECT_EQ(view.intrinsicContentSize(), (Size{View::kNoIntrinsicMetric, View::kNoIntrinsicMetric}));
    EXPECT_EQ(view.imageRect(), Rect{});
    view.setImage(Image::solid(scRed, 80, 40, 2.0));
    EXPECT_EQ(view.intrinsicContentSize(), (Size{40, 20}));
    const struct
    {
        ImageView::ContentMode mode;
        Rect rect;
    } cases[] = {
        {ImageView::ContentMode::eScaleToFill, {{0, 0}, {30, 30}}},
        {ImageView::ContentMode::eScaleAspectFit, {{0, 7.5}, {30, 15}}},
        {ImageView::ContentMode::eScaleAspectFill, {{-15, 0}, {60, 30}}},
        {ImageView::ContentMode::eCenter, {{-5, 5}, {40, 20}}},
    };
    for (const auto& c : cases) {
        view.setContentMode(c.mode);
        EXPECT_EQ(view.imageRect(), c.rect) << int(c.mode);
    }
    EXPECT_EQ(ImageView(Image::solid(scRed, 30, 60, 3.0)).getFrame(), (Rect{{0, 0}, {10, 20}}));

    // Aspect fit leaves the bands above and below clear.
    Window window(Rect{{0, 0}, {40, 40}});
    window.setContentScaleFactor(1.0);
    auto shown = std::make_shared<ImageView>(Rect{{5, 5}, {30, 30}});
    shown->setImage(Image::solid(scRed, 80, 40, 2.0));
    shown->setContentMode(ImageView::ContentMode::eScaleAspectFit);
    window.addSubview(shown);
    const Image picture = Snapshot::capture(window);
    EXPECT_EQ(picture.pixel(20, 8)[3], 0);
    EXPECT_EQ(picture.pixel(20, 20)[0], 255);
    EXPECT_EQ(picture.pixel(20, 20)[3], 255);
}

// Per state, what a button shows, falling back to the normal state's.
TEST(PaintedViews, ButtonsFallBackToTheNormalStatesContent)
{
    Button button(Rect{{0, 0}, {80, 30}});
    button.setTitle("Open", Button::State::eNormal);
    button.setTitle("Opening", Button::State::eHighlighted);
    button.setImage(disc(10, 1.0, scRed), Button::State::eNormal);
    button.setImage(disc(12, 1.0, scBlue), Button::State::eDisabled);
    button.setTitleColor(Color{0, 0, 0, 1}, Button::State::eSelected);
    EXPECT_EQ(button.getCurrentTitleColor(), scWhite);

    const struct
    {
        bool enabled, highlighted, selected;
        Button::State state;
        const char* title;
        int imageWidth;
        Color color;
    } cases[] = {
        {true, false, false, Button::State::eNormal, "Open", 10, scWhite},
        {true, true, false, Button::State::eHighlighted, "Opening", 10, scWhite},
        {true, false, true, Button::State::eSelected, "Open", 10, Color{0, 0, 0, 1}},
        {true, true, true, Button::State::eHighlighted, "Opening", 10, scWhite},
        {false, true, true, Button::State::eDisabled, "Open", 12, scWhite},
    };
    for (const auto& c : cases) {
        button.setEnabled(c.enabled);
        button.setHighlighted(c.highlighted);
        button.setSelected(c.selected);
        EXPECT_EQ(button.getState(), c.state);
        EXPECT_EQ(button.getCurrentTitle(), c.title);
        EXPECT_EQ(button.getDumpText(), c.title);
        EXPECT_EQ(button.getCurrentImage().mWidth, c.imageWidth);
        EXPECT_EQ(button.getCurrentTitleColor(), c.color);
    }
}

// Touch-up inside fires; a touch that left (and did not come back), a cancelled one, or one on a disabled
// button does not. The button is highlighted exactly while the finger is inside.
TEST(PaintedViews, ButtonsFireOnTouchUpInsideOnly)
{
    enum Phase
    {
        eBegan,
        eMoved,
        eEnded,
        eCancelled
    };
    struct Step
    {
        Phase phase;
        Point at;
        bool highlighted;
    };
    const struct
    {
        const char* name;
        bool enabled;
        std::vector<Step> steps;
        int fired;
    } cases[] = {
        {"tap inside", true, {{eBegan, {10, 10}, true}, {eEnded, {12, 10}, false}}, 1},
        {"left and lifted outside",
         true,
         {{eBegan, {10, 10}, true}, {eMoved, {120, 10}, false}, {eEnded, {120, 10}, false}},
         0},
        {"left and came back",
         true,
         {{eBegan, {10, 10}, true},
          {eMoved, {10, -30}, false},
          {eMoved, {70, 20}, true},
          {eEnded, {70, 20}, false}},
         1},
        {"cancelled inside", true, {{eBegan, {10, 10}, true}, {eCancelled, {10, 10}, false}}, 0},
        {"disabled", false, {{eBegan, {10, 10}, false}, {eEnded, {10, 10}, false}}, 0},
        {"ended without a beginning", true, {{eEnded, {10, 10}, false}}, 0},
    };
    for (const auto& c : cases) {
        Button button(Rect{{50, 50}, {80, 30}});
        button.setEnabled(c.enabled);
        int fired = 0;
        button.addAction([&fired, &button](Button& sender) {
            EXPECT_EQ(&sender, &button);
            ++fired;
        });
        for (const Step& step : c.steps) {
            const TouchList touches{step.at};
            switch (step.phase) {
            case eBegan:
                button.touchesBegan(touches);
                break;
            case eMoved:
                button.touchesMoved(touches);
                break;
            case eEnded:
                button.touchesEnded(touches);
                break;
            case eCancelled:
                button.touchesCancelled(touches);
                break;
            }
            EXPECT_EQ(button.isHighlighted(), step.highlighted) << c.name;
        }
        EXPECT_EQ(fired, c.fired) << c.name;
    }
}

// A snapshot is written as the PNG of what capture() gives; a window without area or an unwritable path
// fails with a reason and leaves no file.
TEST(PaintedViews, SnapshotsAreWrittenAsPng)
{
    TempDir folder;
    Window window(Rect{{0, 0}, {30.5, 20}});
    window.setContentScaleFactor(2.0);
    window.setBackgroundColor(Color{0, 0.5, 1, 0.5});
    window.addSubview(plainView(Rect{{10, 5}, {10, 10}}, scRed));
    const Image captured = Snapshot::capture(window);
    EXPECT_EQ(captured.mWidth, 61);
    EXPECT_EQ(captured.mHeight, 40);
    Error error;
    ASSERT_TRUE(Snapshot::writePng(window, folder.file("window.png"), &error)) << error.mReason;
    Image read;
    ASSERT_TRUE(readPng(folder.file("window.png"), read));
    EXPECT_EQ(read.mPixels, captured.mPixels);
    // Straight alpha survives the premultiplied surface.
    EXPECT_EQ(read.pixel(0, 0)[3], 128);
    EXPECT_NEAR(read.pixel(0, 0)[2], 255, 1);
    EXPECT_EQ(read.pixel(30, 20)[0], 255);

    Window empty(Rect{{0, 0}, {0, 10}});
    EXPECT_TRUE(Snapshot::capture(empty).isEmpty());
    error = {};
    EXPECT_FALSE(Snapshot::writePng(empty, folder.file("empty.png"), &error));
    EXPECT_FALSE(error.mReason.empty());
    error = {};
    EXPECT_FALSE(Snapshot::writePng(window, folder.file("missing/window.png"), &error));
    EXPECT_FALSE(error.mReason.empty());
    EXPECT_FALSE(std::filesystem::exists(folder.file("empty.png")));
}

// Views that cannot be placed (scaled to nothing, a frame or bounds that is not finite) or that ask for
// absurd values show nothing of themselves and leave the rest of the picture whole.
TEST(PaintedViews, ViewsThatCannotBePlacedSpoilNothing)
{
    const double nan = std::nan("");
    const auto scaled = [](double sx, double sy) {
        auto view = plainView(Rect{{0, 0}, {20, 20}}, scBlue);
        view->setTransform(AffineTransform::scale(sx, sy));
        return view;
    };
    auto nanFrame = plainView(Rect{{nan, 0}, {20, 20}}, scBlue);
    auto nanBounds = plainView(Rect{{0, 0}, {20, 20}}, scBlue);
    nanBounds->setBounds(Rect{{nan, 0}, {20, 20}});
    auto hugeShadow = plainView(Rect{{0, 0}, {20, 20}}, Color{nan, 0, 0, 1});
    hugeShadow->setShadowOpacity(1.0f);
    hugeShadow->setShadowRadius(1e9);
    auto nanShadow = plainView(Rect{{0, 0}, {20, 20}}, Color{0, 0, 0, 0});
    nanShadow->setShadowOpacity(1.0f);
    nanShadow->setShadowOffset(Size{nan, 0});
    const struct
    {
        const char* what;
        std::shared_ptr<View> view;
        bool leavesCornerBlank;
    } cases[] = {
        {"scaled to nothing", scaled(0, 0), true},      {"flattened", scaled(1, 0), true},
        {"transform not finite", scaled(nan, 1), true}, {"frame not finite", nanFrame, true},
        {"bounds not finite", nanBounds, true},         {"huge shadow radius", hugeShadow, false},
        {"shadow offset not finite", nanShadow, true},
    };
    for (const auto& c : cases) {
        Window window(Rect{{0, 0}, {40, 40}});
        window.setContentScaleFactor(1.0);
        window.setBackgroundColor(scWhite);
        window.addSubview(c.view);
        window.addSubview(plainView(Rect{{25, 25}, {10, 10}}, scRed));
        const Image picture = Snapshot::capture(window);
        ASSERT_FALSE(picture.isEmpty()) << c.what;
        EXPECT_EQ(picture.pixel(30, 30)[0], 255) << c.what;
        EXPECT_EQ(picture.pixel(30, 30)[1], 0) << c.what;
        if (c.leavesCornerBlank) {
            EXPECT_EQ(picture.pixel(5, 5)[2], 255) << c.what;
        }
    }
}

// Through the window: a touch finds the button under a label (labels let touches through), follows it as
// it leaves and comes back, and fires only when lifted inside; a button that is turned is touched where
// it is drawn.
TEST(PaintedViews, ButtonsInAWindowFireOnTouchUpInside)
{
    using Phase = Window::TouchPhase;
    const struct
    {
        const char* name;
        std::vector<std::pair<Phase, Point>> touches;
        int fired;
    } cases[] = {
        {"tap on the title", {{Phase::eBegan, {60, 70}}, {Phase::eEnded, {61, 70}}}, 1},
        {"dragged off", {{Phase::eBegan, {60, 70}}, {Phase::eMoved, {200, 70}}, {Phase::eEnded, {200, 70}}}, 0},
        {"dragged off and back",
         {{Phase::eBegan, {60, 70}},
          {Phase::eMoved, {200, 70}},
          {Phase::eMoved, {30, 65}},
          {Phase::eEnded, {30, 65}}},
         1},
        {"cancelled", {{Phase::eBegan, {60, 70}}, {Phase::eCancelled, {60, 70}}}, 0},
        {"beside it", {{Phase::eBegan, {5, 5}}, {Phase::eEnded, {5, 5}}}, 0},
    };
    for (const auto& c : cases) {
        Window window(Rect{{0, 0}, {320, 200}});
        auto button = std::make_shared<Button>(Rect{{20, 50}, {80, 40}});
        int fired = 0;
        button->addAction([&fired](Button&) { ++fired; });
        window.addSubview(button);
        auto label = std::make_shared<Label>(Rect{{40, 60}, {40, 20}});
        label->setText("Go");
        window.addSubview(label);
        for (const auto& [phase, point] : c.touches)
            window.sendTouch(phase, point);
        EXPECT_EQ(fired, c.fired) << c.name;
        EXPECT_FALSE(button->isHighlighted()) << c.name;
    }

    // A quarter turn makes the 80 x 40 button 40 wide and 80 high about its centre (60, 70).
    Window window(Rect{{0, 0}, {320, 200}});
    auto button = std::make_shared<Button>(Rect{{20, 50}, {80, 40}});
    button->setTransform(AffineTransform::rotation(M_PI / 2));
    int fired = 0;
    button->addAction([&fired](Button&) { ++fired; });
    window.addSubview(button);
    EXPECT_TRUE(window.sendTouch(Window::TouchPhase::eBegan, {60, 105}));
    EXPECT_TRUE(button->isHighlighted());
    window.sendTouch(Window::TouchPhase::eEnded, {60, 105});
    // Where the unturned button would be, the window takes the touch.
    window.sendTouch(Window::TouchPhase::eBegan, {25, 70});
    EXPECT_FALSE(button->isHighlighted());
    window.sendTouch(Window::TouchPhase::eEnded, {25, 70});
    EXPECT_EQ(fired, 1);
}

// A label of any number of lines pinned between two edges takes the height of its wrapped text.
TEST(PaintedViews, AWrappingLabelTakesItsHeightFromItsWidth)
{
    Window window(Rect{{0, 0}, {200, 400}});
    auto label = std::make_shared<Label>();
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    label->setFontSize(14);
    label->setNumberOfLines(0);
    label->setText("The map could not be loaded because the bundle on this device is damaged");
    window.addSubview(label);
    LayoutConstraint::activate({label->leadingAnchor().constraintEqualTo(window.leadingAnchor(), 20),
                                label->trailingAnchor().constraintEqualTo(window.trailingAnchor(), -20),
                                label->topAnchor().constraintEqualTo(window.topAnchor(), 10)});
    window.layoutIfNeeded();
    TextStyle style;
    style.mFontSize = 14;
    style.mLines = 0;
    const Size wrapped = Painter::measureText(label->getText(), style, 160);
    EXPECT_EQ(label->getFrame().size.width, 160);
    EXPECT_EQ(label->getFrame().size.height, std::ceil(wrapped.height));
    EXPECT_GT(wrapped.height, 3 * Painter::measureText("The", style).height);
}
