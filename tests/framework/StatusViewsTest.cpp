// The splash, error and margin screens and the small views and helpers the
// screens share: the splash's status line by state and its indicator, the error
// text kept until shown, the theme's colours read again on every ThemeUpdated
// in light and dark, touches passing through a pass-through view, the
// case-insensitive prefix test.
#include "framework/ZQRMapView.h"
#include "platform/controls/ActivityIndicatorView.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/storage/KeyedArchive.h"
#include "platform/text/Localization.h"
#include "platform/views/Appearance.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRErrorSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/parameters/ZQRThemeUpdatedSignal.h"
#include "sdk/utilities/ZQRColor.h"
#include "sdk/utilities/ZQRStringUtils.h"
#include "sdk/views/ZQRDragIndicatorView.h"
#include "sdk/views/ZQRErrorView.h"
#include "sdk/views/ZQRPassThroughView.h"
#include "sdk/views/ZQRSplashView.h"
#include "sdk/views/ZQRTopSafeMarginView.h"

#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using nlohmann::json;
using platform::Appearance;
using platform::Rect;

namespace {

// Turns a colour, or the lack of one, into text, so that a failed comparison prints readable codes
// and two absent colours compare equal. The code includes alpha, so a colour that is only more
// transparent still counts as different.
std::string hexOrNone(const std::optional<platform::Color>& color)
{
    return color ? ZQRColor::hexColorCode(*color) : "none";
}

// Builds a component through the registry by its class name and casts it to the wanted type. The
// result is null when the cast does not fit, so the tests assert it before use. The component is
// given the map view's address, which is why each test declares the map view first: it is then
// destroyed last.
template <class T> std::shared_ptr<T> make(ZQRMapView& mapView, const json& element)
{
    return std::dynamic_pointer_cast<T>(
        ZQRComponentRegistry::shared().create(std::string(T::mscClassName), &mapView, element));
}

// Leaves the languages and the appearance as every other test expects them.
struct Restore
{
    // Cleaning up in a destructor also covers a test that an ASSERT ends early. Each test declares
    // this after its clock, so the run loop is drained while the clock still exists.
    ~Restore()
    {
        platform::setPreferredLanguages({});
        Appearance::setCurrent(Appearance::eLight);
        // Drained last, so that whatever the appearance change above queued is delivered here and
        // not in the next test.
        platform::RunLoop::main().runUntilIdle();
    }
};

} // namespace

// Posts a State signal for each row in each language to one and the same splash. The language
// changes after the splash was made, so its text has to be looked up when the signal arrives, not
// at creation.
TEST(SplashView, TheStatusLineFollowsTheStateInTheUsersLanguage)
{
    platform::VirtualClock clock;
    Restore restore;
    const struct
    {
        int64_t state;
        const char* english;
        const char* german;
    } cases[] = {
        {0, "Looking for the map…", "Karte wird gesucht…"},
        {1, "Loading the map…", "Karte wird geladen…"},
        {2, "Loading the map's settings…", "Karteneinstellungen werden geladen…"},
        // Place data loading shows no text.
        {3, "", ""},
        {4, "Preparing the map…", "Karte wird vorbereitet…"},
        {5, "", ""},
        {10, "", ""},
        {11, "", ""},
    };
    ZQRMapView mapView(ZQRMapView::WithoutLoad{});
    // The nested braces build an array holding one object; with one pair fewer, "handles" would be
    // a plain object.
    const auto splash = make<ZQRSplashView>(mapView, {{"id", "splashView"}, {"handles", {{{"signal", "State"}}}}});
    ASSERT_TRUE(splash);
    for (const char* language : {"en", "de"}) {
        platform::setPreferredLanguages({language});
        for (const auto& c : cases) {
            // A text from before must not survive a state without one.
            splash->getMStatusLabel()->setText("stale");
            // The first argument stays 11 in every row, so only the second can account for the
            // differing texts; one row has 11 for both. The post is synchronous, so the label can
            // be read on the next line without running the loop.
            ZQRNotificationCenter::postSyncNotificationWithSignal(std::make_shared<ZQRStateSignal>(11, c.state),
                                                                  &mapView);
            // The language is wrapped in a std::string to compare characters; two bare char
            // pointers would compare addresses.
            EXPECT_EQ(splash->getMStatusLabel()->getText(), std::string(language) == "de" ? c.german : c.english)
                << language << " " << c.state;
        }
    }
}

// Follows one splash through add, add again, remove and add. The callback count goes 1, 1, 2: an
// add while already shown is ignored together with its callback, and a removal makes the next add
// count again.
TEST(SplashView, IsAddedOnceAndItsIndicatorSpinsOnlyWhileShown)
{
    platform::VirtualClock clock;
    ZQRMapView mapView(ZQRMapView::WithoutLoad{});
    const auto splash = make<ZQRSplashView>(mapView, {{"id", "splashView"}});
    ASSERT_TRUE(splash);
    const std::shared_ptr<platform::View> container = splash->getView();
    // The interface's outlets sit in its container.
    ASSERT_EQ(splash->getMStatusLabel()->getSuperview(), container.get());
    ASSERT_EQ(splash->getMActivityIndicatory()->getSuperview(), container.get());
    EXPECT_FALSE(container->getTranslatesAutoresizingMaskIntoConstraints());
    EXPECT_FALSE(splash->getMStatusLabel()->getTranslatesAutoresizingMaskIntoConstraints());
    // Creating the splash must not start the indicator; only adding it to the map view does.
    EXPECT_FALSE(splash->getMActivityIndicatory()->isAnimating());

    int callbacks = 0;
    splash->addView(&mapView, [&callbacks] { ++callbacks; });
    splash->addView(&mapView, [&callbacks] { ++callbacks; });
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(mapView.getSubviews().size(), 1u);
    EXPECT_EQ(container->getSuperview(), &mapView);
    EXPECT_TRUE(splash->getMActivityIndicatory()->isAnimating());
    EXPECT_EQ(splash->getMActivityIndicatory()->getStyle(), platform::ActivityIndicatorView::Style::eGray);
    // The container's background is fully clear, so what lies behind the splash stays visible.
    EXPECT_EQ(container->getBackgroundColor().alpha, 0.0);

    splash->removeView(&mapView);
    // The local shared pointer keeps the container alive, so it can still be asked for its
    // superview after the removal.
    EXPECT_EQ(container->getSuperview(), nullptr);
    EXPECT_FALSE(splash->getMActivityIndicatory()->isAnimating());
    // Shown again: spinning again, the callback runs again.
    splash->addView(&mapView, [&callbacks] { ++callbacks; });
    EXPECT_EQ(callbacks, 2);
    EXPECT_TRUE(splash->getMActivityIndicatory()->isAnimating());
    // Delivers anything still queued while the splash, the map view and the counter that the
    // callbacks capture by reference exist.
    platform::RunLoop::main().runUntilIdle();
}

// Both errors are posted before the view is added, and only the second may show afterwards. The
// label is checked after addView, so the view is free to fill it on arrival or on showing.
TEST(ErrorView, ShowsTheLastErrorEvenWhenItArrivedWhileHidden)
{
    platform::VirtualClock clock;
    ZQRMapView mapView(ZQRMapView::WithoutLoad{});
    const auto errorView = make<ZQRErrorView>(
        mapView, {{"id", "errorView"}, {"handles", {{{"signal", "Error"}}, {{"signal", "ThemeUpdated"}}}}});
    ASSERT_TRUE(errorView);
    ASSERT_EQ(errorView->getMErrorLabel()->getSuperview(), errorView->getView().get());
    EXPECT_EQ(errorView->getMErrorLabel()->getText(), "");
    for (const char* message : {"ERROR: first", "Error loading qx_app_params.json"})
        ZQRNotificationCenter::postSyncNotificationWithSignal(std::make_shared<ZQRErrorSignal>(message), &mapView);
    int callbacks = 0;
    errorView->addView(&mapView, [&callbacks] { ++callbacks; });
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(errorView->getMErrorLabel()->getText(), "Error loading qx_app_params.json");
    // Without a machine there is no theme to read: the colours stay as they were.
    const platform::Color before = errorView->getView()->getBackgroundColor();
    // Delivered synchronously, so the handler has run by the next line. It has to cope with a map
    // view that has no state machine.
    ZQRNotificationCenter::postSyncNotificationWithSignal(std::make_shared<ZQRThemeUpdatedSignal>(), &mapView);
    EXPECT_EQ(errorView->getView()->getBackgroundColor(), before);
    errorView->removeView(&mapView);
    EXPECT_TRUE(mapView.getSubviews().empty());
    platform::RunLoop::main().runUntilIdle();
}

// Takes a theme from a bundle file through the loader to the two screens, then switches the
// appearance. The expected colours are read from the loader at each step, so the test checks that
// the screens agree with it and holds no colour codes of its own.
TEST(ThemedScreens, ErrorAndMarginTakeTheThemesColoursInLightAndDark)
{
    platform::VirtualClock clock;
    Restore restore;
    TempDir dir;
    // A theme over the system's colours, which differ between light and dark.
    std::filesystem::create_directories(dir.file("bundle/config"));
    std::filesystem::copy_file(testDataPath("theme/v2-system-default.json"),
                               dir.file("bundle/config/qx_app_theme.json"));

    platform::Window window(Rect{{0, 0}, {320, 480}});
    auto mapView = std::make_shared<ZQRMapView>(Rect{{0, 0}, {320, 480}});
    window.addSubview(mapView);
    // The loop runs once before the machine is asked for, so that work queued by creating the map
    // view and placing it in the window is done.
    platform::RunLoop::main().runUntilIdle();
    ZQRStateMachine* machine = mapView->getMStateMachine();
    ASSERT_TRUE(machine);
    const auto themeLoader = std::dynamic_pointer_cast<ZQRThemeLoader>(machine->getComponent("themeLoader"));
    const auto choreographer = machine->getComponent("uiChoreographer");
    // Checked before the next lines, which call through the choreographer: the two screens are its
    // components, while the loader belongs to the machine directly.
    ASSERT_TRUE(themeLoader && choreographer);
    const auto errorView = std::dynamic_pointer_cast<ZQRErrorView>(choreographer->getComponent("errorView"));
    const auto margin =
        std::dynamic_pointer_cast<ZQRTopSafeMarginView>(choreographer->getComponent("topSafeMarginView"));
    ASSERT_TRUE(errorView && margin);
    // The band lets touches through to what lies below it.
    EXPECT_FALSE(margin->getView()->isUserInteractionEnabled());

    // The bundle's theme is applied, and ThemeUpdated follows.
    themeLoader->handleBundleReady(
        ZQRBundleReadySignal(std::make_shared<ZQRBundleManifest>(dir.file("bundle"), 0), nullptr, "bundle"));
    platform::RunLoop::main().runUntilIdle();
    // Filled on the first pass, which is light. Were dark first, its band would be compared with
    // an empty text and the check would prove nothing.
    std::string lightBand;
    for (Appearance::Style style : {Appearance::eLight, Appearance::eDark, Appearance::eLight}) {
        // The map view in its window hears the change and posts ThemeUpdated.
        Appearance::setCurrent(style);
        // The screens take new colours only once the queued ThemeUpdated is delivered, so the loop
        // has to run before they are read.
        platform::RunLoop::main().runUntilIdle();
        const char* what = style == Appearance::eDark ? "dark" : "light";
        EXPECT_EQ(hexOrNone(errorView->getView()->getBackgroundColor()),
                  hexOrNone(themeLoader->colorPrimaryLight()))
            << what;
        EXPECT_EQ(hexOrNone(errorView->getMErrorLabel()->getTextColor()),
                  hexOrNone(themeLoader->textColorPrimary()))
            << what;
        EXPECT_EQ(hexOrNone(margin->getView()->getBackgroundColor()), hexOrNone(themeLoader->colorPrimary()))
            << what;
        // Guards the comparisons above: if the theme's colour were the same in both appearances, a
        // band that never updated would pass them too.
        if (style == Appearance::eLight)
            lightBand = hexOrNone(margin->getView()->getBackgroundColor());
        else
            EXPECT_NE(hexOrNone(margin->getView()->getBackgroundColor()), lightBand)
                << "the fixture shows no change";
    }
}

// Checks each case twice: by asking the view whether the point is inside it, and by a hit test
// from the window, which shows who really gets the touch.
TEST(PassThroughView, TakesATouchOnlyWhereAShownSubviewTakesIt)
{
    platform::VirtualClock clock;
    enum Child
    {
        eNone,
        eHidden,
        eTransparent,
        eNoInteraction,
        eShownElsewhere,
        eShownHere
    };
    const struct
    {
        const char* what;
        // In the order they are added, so a later child lies above an earlier one.
        std::vector<Child> children;
        bool passesThrough;
    } cases[] = {
        {"no subview", {}, true},
        {"its only subview hidden", {eHidden}, true},
        {"its only subview of alpha 0", {eTransparent}, true},
        {"its only subview takes no touches", {eNoInteraction}, true},
        {"a shown subview elsewhere", {eShownElsewhere}, true},
        {"a shown subview under the finger", {eShownHere}, false},
        {"a hidden one over a shown one", {eShownHere, eHidden}, false},
    };
    // The finger at (50, 50) of the window; "here" covers it, "elsewhere" does
    // not.
    const platform::Point finger{50, 50};
    for (const auto& c : cases) {
        platform::Window window(Rect{{0, 0}, {320, 480}});
        // Fills the window behind the pass-through view, so a touch let through has a definite
        // receiver to compare with.
        auto below = std::make_shared<platform::View>(Rect{{0, 0}, {320, 480}});
        auto passThrough = std::make_shared<ZQRPassThroughView>(Rect{{20, 20}, {200, 200}});
        window.addSubview(below);
        window.addSubview(passThrough);
        std::shared_ptr<platform::View> taker;
        for (Child child : c.children) {
            // Hidden, transparent and non-interactive children also lie under the finger, so it is
            // their state and not their position that lets the touch by.
            const bool here = child != eShownElsewhere;
            auto view =
                std::make_shared<platform::View>(here ? Rect{{10, 10}, {60, 60}} : Rect{{100, 100}, {60, 60}});
            view->setHidden(child == eHidden);
            view->setAlpha(child == eTransparent ? 0.0 : 1.0);
            view->setUserInteractionEnabled(child != eNoInteraction);
            if (child == eShownHere)
                taker = view;
            passThrough->addSubview(view);
        }
        // Null means window coordinates. The view starts at (20, 20), so (50, 50) becomes (30,
        // 30): inside the "here" frame, which spans 10 to 70, and outside the other, which starts
        // at 100.
        const platform::Point inside = passThrough->convertPointFromView(finger, nullptr);
        EXPECT_EQ(passThrough->pointInside(inside), !c.passesThrough) << c.what;
        // A touch that is taken must reach the child itself, not the pass-through view around it.
        EXPECT_EQ(window.hitTest(finger), c.passesThrough ? below.get() : taker.get()) << c.what;
    }
}

TEST(DragIndicatorView, IsARoundedBarHoweverMade)
{
    platform::KeyedArchive archive;
    archive.encodeRect("frame", Rect{{1, 2}, {40, 6}});
    const ZQRDragIndicatorView made[] = {ZQRDragIndicatorView(), ZQRDragIndicatorView(Rect{{0, 0}, {35, 5}}),
                                         ZQRDragIndicatorView(archive)};
    for (const ZQRDragIndicatorView& view : made) {
        // Half of the intrinsic height of 5, whatever the frame: the archived view is 6 high and
        // still has 2.5, not 3.
        EXPECT_EQ(view.getCornerRadius(), 2.5);
        EXPECT_EQ(view.intrinsicContentSize(), (platform::Size{35, 5}));
    }
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(made[2].getFrame(), (Rect{{1, 2}, {40, 6}}));
}

// An empty prefix is where the two modes part: the exact test accepts it, the case-insensitive one
// refuses it, even for an empty text.
TEST(StringUtils, PrefixTestsWithAndWithoutCase)
{
    const struct
    {
        const char* text;
        const char* prefix;
        bool exact;
        // Folding reaches beyond ASCII, as with Ä and Ω. The last row pairs bytes that would be Ã
        // and ã if read as Latin-1; they must not match. The literals are split after each \x
        // escape because a following a, b or c would be read as another hexadecimal digit.
        bool anyCase;
    } cases[] = {
        {"entrance hall", "ENTRANCE", false, true},
        {"entrance hall", "entrance", true, true},
        {"Entrance", "entrance hall", false, false},
        {"entrance", "", true, false},
        {"", "", true, false},
        {"", "a", false, false},
        {"Äpfel und Birnen", "äPFEL", false, true},
        {"Ωmega", "ω", false, true},
        {"hall", "all", false, false},
        // Bytes that are no UTF-8 match only themselves.
        {"\xFF"
         "abc",
         "\xFF"
         "A",
         false, true},
        {"\xC3"
         "abc",
         "\xE3", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZQRStringUtils::hasPrefix(c.text, c.prefix, false), c.exact) << c.text << " / " << c.prefix;
        EXPECT_EQ(ZQRStringUtils::hasPrefix(c.text, c.prefix, true), c.anyCase) << c.text << " / " << c.prefix;
    }
}
