// The search bar on its own and as the search button over the map: drawn with the theme's colours and icon
// against its expected picture, editing reported to its delegate (and setText not), the delegate deciding
// whether editing goes on, and the host's search reaching the bridge through the public map view.
#include "framework/ZQRMapView.h"
#include "framework/ZQRSearchViewCallback.h"
#include "platform/controls/Button.h"
#include "platform/controls/TextField.h"
#include "platform/drawing/Snapshot.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/text/Localization.h"
#include "platform/views/Window.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/search/ZQRLocatePlaceButtonView.h"
#include "sdk/search/ZQRLocatePlaceRequestSignal.h"
#include "sdk/search/ZQRSearchBar.h"
#include "sdk/search/ZQRSearchBarDelegate.h"

#include "support/ImageCompare.h"
#include "support/SignalLog.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using platform::Rect;
using platform::RunLoop;
using platform::Window;
using Strings = std::vector<std::string>;

namespace {

// Text edges move by a grey step where a library's rounding differs; nothing else may.
constexpr int scThreshold = 8;
constexpr double scFraction = 0.003;

// Records what the bar reports; answers searchBarShouldBeginEditing as told (none: it has no such operation).
class RecordingBarDelegate : public ZQRSearchBarDelegate
{
public:
    explicit RecordingBarDelegate(std::optional<bool> answer) : mAnswer(answer) {}

    void searchBarMainButtonClicked(ZQRSearchBar&) override { mLines.push_back("icon"); }
    void searchBarTextDidChange(ZQRSearchBar&, const std::string& text) override
    {
        mLines.push_back("text \"" + text + "\"");
    }
    std::optional<bool> searchBarShouldBeginEditing(ZQRSearchBar& bar) override
    {
        mLines.push_back(std::string("may begin? focused=") +
                         (bar.getMSearchField()->isFirstResponder() ? "yes" : "no"));
        return mAnswer;
    }

    std::optional<bool> mAnswer;
    Strings mLines;
};

// Leaves the languages as every other test expects them.
struct EnglishForTheTest
{
    EnglishForTheTest() { platform::setPreferredLanguages({"en"}); }
    ~EnglishForTheTest()
    {
        platform::setPreferredLanguages({});
        RunLoop::main().runUntilIdle();
    }
};

void tap(Window& window, platform::Point point)
{
    window.sendTouch(Window::TouchPhase::eBegan, point);
    window.sendTouch(Window::TouchPhase::eEnded, point);
    RunLoop::main().runUntilIdle();
}

} // namespace

// The search button of a map view built from the shipped description, themed by a bundle's theme: the bar
// over a grey window against its picture (placeholder, icon, corner radius 22, shadow), the parts where the
// layout puts them, and the host's search reaching the bridge through the map view.
TEST(SearchBar, TheThemedSearchButtonMatchesItsPicture)
{
    platform::VirtualClock clock;
    EnglishForTheTest english;
    TempDir dir;
    std::filesystem::create_directories(dir.file("bundle/config"));
    std::filesystem::copy_file(testDataPath("theme/v2-accent-red.json"),
                               dir.file("bundle/config/qx_app_theme.json"));

    Window window(Rect{{0, 0}, {320, 64}});
    window.setBackgroundColor({0.85, 0.85, 0.85, 1.0});
    auto mapView = std::make_shared<ZQRMapView>(Rect{{0, 0}, {320, 64}});
    ZQRStateMachine* machine = mapView->getMStateMachine();
    ASSERT_TRUE(machine);
    const auto themeLoader = std::dynamic_pointer_cast<ZQRThemeLoader>(machine->getComponent("themeLoader"));
    const auto choreographer = machine->getComponent("uiChoreographer");
    ASSERT_TRUE(themeLoader && choreographer);
    const auto button =
        std::dynamic_pointer_cast<ZQRLocatePlaceButtonView>(choreographer->getComponent("locatePlaceButtonView"));
    ASSERT_TRUE(button);
    themeLoader->handleBundleReady(
        ZQRBundleReadySignal(std::make_shared<ZQRBundleManifest>(dir.file("bundle"), 0), nullptr, "bundle"));
    RunLoop::main().runUntilIdle();

    button->addView(&window, [&] {
        platform::View& bar = *button->getView();
        platform::LayoutConstraint::activate({
            bar.topAnchor().constraintEqualTo(window.topAnchor(), 10),
            bar.leadingAnchor().constraintEqualTo(window.leadingAnchor(), 10),
            bar.trailingAnchor().constraintEqualTo(window.trailingAnchor(), -10),
            bar.heightAnchor().constraintEqualToConstant(44),
        });
    });
    window.layoutIfNeeded();
    const ZQRSearchBar& bar = *button->getMSearchBar();
    EXPECT_EQ(bar.getCornerRadius(), 22.0);
    EXPECT_EQ(bar.getAlpha(), 0.95);
    EXPECT_GT(bar.getShadowOpacity(), 0.0f);
    EXPECT_EQ(bar.getBackgroundColor(), themeLoader->colorPrimaryLight().value());
    EXPECT_EQ(bar.getMSearchIcon()->getFrame(), (Rect{{0, 0}, {44, 44}}));
    const Rect field = bar.getMSearchField()->getFrame();
    EXPECT_EQ(field.origin.x, 44.0);
    EXPECT_EQ(field.origin.x + field.size.width, 300.0 - 22.0);
    EXPECT_DOUBLE_EQ(field.origin.y + field.size.height / 2, 22.0);
    EXPECT_EQ(bar.getMSearchField()->getPlaceholder(), "Search");
    EXPECT_EQ(bar.getMSearchField()->getPlaceholderColor(), themeLoader->textColorSecondary());
    EXPECT_EQ(bar.getMSearchField()->getReturnKeyType(), platform::TextField::ReturnKeyType::eSearch);
    EXPECT_FALSE(bar.getMSearchIcon()->getCurrentImage().isEmpty()) << "the icon has come";

    platform::Image expected;
    platform::Error error;
    EXPECT_TRUE(platform::readPng(testDataPath("search/search-button.png"), expected, &error)) << error.mReason;
    const platform::Image picture = platform::Snapshot::capture(window);
    EXPECT_TRUE(matchesPicture(picture, expected, scThreshold, scFraction, "search-button"));
    // Wherever the picture came from: the icon's disc in the accent colour (inside the magnifier's glass),
    // the bar's body in the light primary colour, both behind the bar's alpha, and the window outside the
    // rounded corner.
    const auto near = [&](double x, double y, const platform::Color& colour) {
        const std::uint8_t* p = picture.pixel(int(x * picture.mScale), int(y * picture.mScale));
        const int wanted[3] = {int(colour.red * 255 + 0.5), int(colour.green * 255 + 0.5),
                               int(colour.blue * 255 + 0.5)};
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(p[c]) - wanted[c]) > 16)
                return testing::AssertionFailure() << "(" << x << ", " << y << ") channel " << c << " is "
                                                   << int(p[c]) << ", not " << wanted[c];
        return testing::AssertionSuccess();
    };
    const auto blend = [](const platform::Color& over, const platform::Color& under, double alpha) {
        return platform::Color{over.red * alpha + under.red * (1 - alpha),
                               over.green * alpha + under.green * (1 - alpha),
                               over.blue * alpha + under.blue * (1 - alpha), 1.0};
    };
    const platform::Color grey = window.getBackgroundColor();
    EXPECT_TRUE(near(29.5, 29.5, blend(themeLoader->colorAccent().value(), grey, 0.95)));
    EXPECT_TRUE(near(295.0, 32.0, blend(themeLoader->colorPrimaryLight().value(), grey, 0.95)));
    EXPECT_TRUE(near(11.0, 11.0, grey));

    // The host's search through the public view reaches the bridge, which asks under its own id.
    SignalLog log(mapView.get(), {"LocatePlaceRequest"}, [&](const ZQRSignal& signal) {
        const auto& request = static_cast<const ZQRLocatePlaceRequestSignal&>(signal);
        const auto bridge = machine->getComponent("locatePlaceAPIBridge");
        return std::string(bridge && request.getMReceiverID() == bridge->getID() ? "bridge" : "other") + " \"" +
               request.getMTitle() + "\"";
    });
    mapView->showSearchViewWithTitle("Where to?", std::make_shared<ZQRSearchViewCallback>());
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(log.take(), (Strings{"LocatePlaceRequest bridge \"Where to?\""}));
}

// Colours come from the theme loader alone; the icon needs the resource manager too. The placeholder takes
// the secondary text colour only once a theme loader is known.
TEST(SearchBar, WithoutAResourceManagerTheColoursAreSetAndTheIconStaysEmpty)
{
    platform::VirtualClock clock;
    EnglishForTheTest english;
    auto mapView = std::make_shared<ZQRMapView>(Rect{{0, 0}, {320, 64}});
    ZQRStateMachine* machine = mapView->getMStateMachine();
    ASSERT_TRUE(machine);
    const auto themeLoader = std::dynamic_pointer_cast<ZQRThemeLoader>(machine->getComponent("themeLoader"));
    ASSERT_TRUE(themeLoader);

    ZQRSearchBar bar;
    EXPECT_EQ(bar.getMSearchField()->getPlaceholder(), "Search") << "the localised placeholder from the start";
    bar.setPlaceholder("Before");
    EXPECT_EQ(bar.getMSearchField()->getPlaceholderColor(), std::nullopt);
    bar.setTheme(themeLoader, nullptr, "icon_search");
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(bar.getBackgroundColor(), themeLoader->colorPrimaryLight().value());
    EXPECT_EQ(bar.getMSearchField()->getBackgroundColor(), themeLoader->colorPrimaryLight().value());
    EXPECT_EQ(bar.getMSearchField()->getTextColor(), themeLoader->textColorPrimary().value());
    EXPECT_TRUE(bar.getMSearchIcon()->getCurrentImage().isEmpty());
    EXPECT_EQ(bar.getMSearchField()->getPlaceholderColor(), std::nullopt) << "not recoloured by the theme";
    bar.setPlaceholder("After");
    EXPECT_EQ(bar.getMSearchField()->getPlaceholderColor(), themeLoader->textColorSecondary());

    // The styling extras: a shadow, transparency, and a plain view standing in for the blur behind everything,
    // with bar and field made clear and opaque again.
    bar.setFrame(Rect{{0, 0}, {300, 44}});
    bar.addShadowEffect();
    EXPECT_GT(bar.getShadowOpacity(), 0.0f);
    EXPECT_FALSE(bar.getClipsToBounds());
    bar.addTransparency();
    EXPECT_EQ(bar.getAlpha(), 0.9);
    const size_t before = bar.getSubviews().size();
    bar.addBlurEffect();
    ASSERT_EQ(bar.getSubviews().size(), before + 1);
    const platform::View& blur = *bar.getSubviews().front();
    EXPECT_EQ(blur.getFrame(), (Rect{{0, 0}, {300, 44}}));
    EXPECT_EQ(blur.getCornerRadius(), 22.0);
    EXPECT_TRUE(blur.getClipsToBounds());
    EXPECT_EQ(bar.getAlpha(), 1.0);
    EXPECT_EQ(bar.getBackgroundColor().alpha, 0.0);
    EXPECT_EQ(bar.getMSearchField()->getBackgroundColor().alpha, 0.0);
}

// Typing, deleting and the icon reach the delegate; setText does not. A tap on the text area begins editing,
// and the delegate's answer decides whether the keyboard stays: true and none keep it, false gives it up at
// once; a bar without a delegate just edits.
TEST(SearchBar, EditingReachesTheDelegateWhichDecidesWhetherEditingGoesOn)
{
    const struct
    {
        const char* mName;
        bool mWithDelegate;
        std::optional<bool> mAnswer;
        bool mKeepsFocus;
        Strings mLines;
    } cases[] = {
        {"true",
         true,
         true,
         true,
         {"may begin? focused=yes", "text \"abcd\"", "text \"abcd\xC3\xA9\"", "text \"abcd\"", "icon"}},
        {"no answer",
         true,
         std::nullopt,
         true,
         {"may begin? focused=yes", "text \"abcd\"", "text \"abcd\xC3\xA9\"", "text \"abcd\"", "icon"}},
        {"false", true, false, false, {"may begin? focused=yes", "icon"}},
        {"no delegate", false, std::nullopt, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        Window window(Rect{{0, 0}, {320, 64}});
        auto bar = std::make_shared<ZQRSearchBar>();
        const auto delegate = std::make_shared<RecordingBarDelegate>(c.mAnswer);
        if (c.mWithDelegate)
            bar->setDelegate(delegate);
        window.addSubview(bar);
        platform::LayoutConstraint::activate({
            bar->topAnchor().constraintEqualTo(window.topAnchor(), 10),
            bar->leadingAnchor().constraintEqualTo(window.leadingAnchor(), 10),
            bar->trailingAnchor().constraintEqualTo(window.trailingAnchor(), -10),
            bar->heightAnchor().constraintEqualToConstant(44),
        });
        window.layoutIfNeeded();
        bar->setText("abc");

        tap(window, {150, 32});
        EXPECT_EQ(bar->getMSearchField()->isFirstResponder(), c.mKeepsFocus);
        platform::TextField& field = *bar->getMSearchField();
        field.insertText("d");
        field.insertText("\xC3\xA9");
        field.deleteBackward();
        bar->setText("silent");
        EXPECT_EQ(bar->getText(), "silent");
        tap(window, {30, 32});
        EXPECT_EQ(delegate->mLines, c.mLines);
        EXPECT_TRUE(bar->resignFirstResponder());
        EXPECT_FALSE(field.isFirstResponder());
    }
}
