// The theme loader over hand-written theme files (tests/data/theme), in both appearances, and the colour
// helpers it reads them with.
#include "framework/ZQRMapView.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/views/AdaptiveColor.h"
#include "platform/views/Appearance.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/utilities/ZQRColor.h"

#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using platform::AdaptiveColor;
using platform::Appearance;
using platform::Color;

namespace {

namespace fs = std::filesystem;

std::string hexOrNone(const std::optional<Color>& color)
{
    return color ? ZQRColor::hexColorCode(*color) : "none";
}

// The built-in colours, as the SDK's screens are drawn without a theme.
const std::map<std::string, std::string> kBuiltIn = {
    {"colorPrimary", "#F3F3F3FF"},
    {"colorPrimaryDark", "#AAAEB3FF"},
    {"colorPrimaryLight", "#FFFFFFFF"},
    {"colorAccent", "#0DC7E7FF"},
    {"colorAccentDark", "#0096B5FF"},
    {"colorAccentInverse", "#FFFFFFFF"},
    {"textColorPrimary", "#3B3F43FF"},
    {"textColorSecondary", "#AAAEB3FF"},
    {"buttonColorEnabled", "#7E868EFF"},
    {"buttonColorEnabledInverse", "#FFFFFFFF"},
    {"buttonColorDisabled", "#D4D8DBFF"},
    {"buttonColorDisabledInverse", "#FFFFFFFF"},
    {"buildingNormalPinForeground", "#7E868EFF"},
    {"buildingNormalPinBackground", "#FFFFFFFF"},
};

// The system's adaptive colour each key takes.
AdaptiveColor systemColor(const std::string& key)
{
    const std::map<std::string, AdaptiveColor> table = {
        {"colorPrimary", AdaptiveColor::secondarySystemBackgroundColor()},
        {"colorPrimaryDark", AdaptiveColor::systemGray3Color()},
        {"colorPrimaryLight", AdaptiveColor::systemBackgroundColor()},
        {"colorAccent", AdaptiveColor::systemTealColor()},
        {"colorAccentDark", *ZQRColor::darkerColor(AdaptiveColor::systemTealColor())},
        {"colorAccentInverse", AdaptiveColor::systemBackgroundColor()},
        {"textColorPrimary", AdaptiveColor::labelColor()},
        {"textColorSecondary", AdaptiveColor::secondaryLabelColor()},
        {"buttonColorEnabled", AdaptiveColor::secondaryLabelColor()},
        {"buttonColorEnabledInverse", AdaptiveColor::systemBackgroundColor()},
        {"buttonColorDisabled", AdaptiveColor::systemGrayColor()},
        {"buttonColorDisabledInverse", AdaptiveColor::systemBackgroundColor()},
        {"buildingNormalPinForeground", AdaptiveColor::systemGrayColor()},
        {"buildingNormalPinBackground", AdaptiveColor::systemBackgroundColor()},
    };
    return table.at(key);
}

// What a key is expected to hold: "builtin", "system", "none" or a colour code.
std::string expectedHex(const std::string& key, const std::string& expectation, Appearance::Style style)
{
    if (expectation == "builtin")
        return kBuiltIn.at(key);
    if (expectation == "system")
        return ZQRColor::hexColorCode(systemColor(key).resolvedColor(style));
    return expectation;
}

class ThemeLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Appearance::setCurrent(Appearance::eLight);
        platform::NotificationCenter::defaultCenter().addObserver(
            this, "ThemeUpdated", &mView, [this](const platform::Notification&) { ++mUpdates; });
    }
    void TearDown() override
    {
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        platform::RunLoop::main().runUntilIdle();
        Appearance::setCurrent(Appearance::eLight);
    }

    // A bundle whose theme is the fixture (none: a bundle without a theme file), below a folder as in a
    // downloaded map.
    std::shared_ptr<ZQRBundleManifest> bundleWithTheme(const std::optional<std::string>& fixture)
    {
        const std::string bundle = mDir.file("bundle" + std::to_string(mBundles++));
        fs::create_directories(bundle + "/config");
        if (fixture)
            fs::copy_file(testDataPath("theme/" + *fixture), bundle + "/config/qx_app_theme.json");
        return std::make_shared<ZQRBundleManifest>(bundle, 0);
    }

    // Applies the bundle's theme as its bundle-ready signal does, and delivers what the loader posted.
    void apply(ZQRThemeLoader& loader, const std::optional<std::string>& fixture)
    {
        loader.handleBundleReady(ZQRBundleReadySignal(bundleWithTheme(fixture), nullptr, "bundle"));
        platform::RunLoop::main().runUntilIdle();
    }

    // Every key against its expectation (`others` for the keys not named), in both appearances.
    void expectColors(const ZQRThemeLoader& loader, const std::map<std::string, std::string>& named,
                      const std::string& others, const std::string& what)
    {
        for (Appearance::Style style : {Appearance::eLight, Appearance::eDark}) {
            Appearance::setCurrent(style);
            for (std::string_view view : ZQRThemeLoader::mscThemeKeys) {
                const std::string key(view);
                const auto found = named.find(key);
                const std::string expectation = found == named.end() ? others : found->second;
                EXPECT_EQ(hexOrNone(loader.colorForKey(key)), expectedHex(key, expectation, style))
                    << what << ": " << key << (style == Appearance::eDark ? " (dark)" : " (light)");
            }
        }
        Appearance::setCurrent(Appearance::eLight);
    }

    platform::VirtualClock mClock;
    ZQRMapView mView{ZQRMapView::WithoutLoad{}};
    TempDir mDir;
    int mBundles = 0;
    int mUpdates = 0;
};

} // namespace

TEST_F(ThemeLoaderTest, StartsWithTheBuiltInColoursAndNoSignal)
{
    ZQRThemeLoader loader(&mView, nlohmann::json::object());
    platform::RunLoop::main().runUntilIdle();
    expectColors(loader, {}, "builtin", "new");
    EXPECT_FALSE(loader.getMIsSystemDefault());
    EXPECT_EQ(mUpdates, 0);
    // The getters answer what colorForKey does; a name that is not a key has no colour.
    EXPECT_EQ(hexOrNone(loader.colorAccent()), "#0DC7E7FF");
    EXPECT_EQ(hexOrNone(loader.buildingNormalPinBackground()), "#FFFFFFFF");
    EXPECT_EQ(loader.colorForKey("notAThemeKey"), std::nullopt);
}

TEST_F(ThemeLoaderTest, ReadsEachLayoutAndRuleInBothAppearances)
{
    struct Case
    {
        const char* mFixture;
        bool mSystemDefault;
        std::map<std::string, std::string> mNamed;
        const char* mOthers;
    };
    const std::vector<Case> cases = {
        // Only the light theme of version 2 counts.
        {"v2-accent-red.json", false, {{"colorAccent", "#FF0000FF"}}, "builtin"},
        // System colours as defaults and no themes: every key its system colour.
        {"v2-system-default.json", true, {}, "system"},
        // Version and flag as texts; "qx_" is the built-in colour even over system defaults; a text without a
        // marker takes the default (here the system colour); a code of the wrong length gives no colour.
        {"v2-system-default-light.json",
         true,
         {{"colorAccent", "builtin"},
          {"textColorPrimary", "#00000080"},
          {"colorPrimary", "system"},
          {"buttonColorDisabled", "none"}},
         "system"},
        {"v1-every-rule.json",
         false,
         {{"colorAccent", "#00FF0080"},
          {"colorPrimary", "system"},
          {"colorPrimaryDark", "system"},
          // "system" wins over "#".
          {"textColorSecondary", "system"},
          {"buttonColorEnabled", "none"},
          {"buttonColorEnabledInverse", "none"},
          // Reading stops at the first character that is no hexadecimal digit.
          {"buildingNormalPinForeground", "#000012FF"}},
         // "qx_", plain and empty texts, numbers, null, arrays and objects: the built-in colour.
         "builtin"},
        // Any version but 2 is the flat layout: its "themes" and "useSystemAsDefault" are no keys.
        {"v3-read-as-flat.json", false, {{"colorAccent", "#0000FFFF"}}, "builtin"},
        {"version-wrong-types.json", false, {{"colorPrimary", "#010203FF"}}, "builtin"},
    };
    for (const Case& c : cases) {
        ZQRThemeLoader loader(&mView, nlohmann::json::object());
        apply(loader, c.mFixture);
        EXPECT_EQ(loader.getMIsSystemDefault(), c.mSystemDefault) << c.mFixture;
        expectColors(loader, c.mNamed, c.mOthers, c.mFixture);
    }
    EXPECT_EQ(mUpdates, static_cast<int>(cases.size()));
}

// Theme files come with downloaded maps: nothing in them may crash the reader (run under AddressSanitizer).
TEST_F(ThemeLoaderTest, BrokenOrWronglyShapedFilesGiveTheBuiltInColours)
{
    const std::vector<const char*> fixtures = {
        "truncated.json",
        "empty.json",
        "not-json.json",
        "top-level-array.json",
        "top-level-string.json",
        "v2-wrong-types.json",
        "v2-light-not-an-object.json",
        "huge-numbers.json",
        "invalid-utf8.json",
        "deep-nesting.json",
    };
    for (const char* fixture : fixtures) {
        ZQRThemeLoader loader(&mView, nlohmann::json::object());
        apply(loader, fixture);
        EXPECT_FALSE(loader.getMIsSystemDefault()) << fixture;
        expectColors(loader, {}, "builtin", fixture);
    }
    // A bundle without a theme, and a signal without a manifest.
    ZQRThemeLoader loader(&mView, nlohmann::json::object());
    apply(loader, std::nullopt);
    expectColors(loader, {}, "builtin", "no theme file");
    loader.handleBundleReady(ZQRBundleReadySignal(nullptr, nullptr, ""));
    platform::RunLoop::main().runUntilIdle();
    expectColors(loader, {}, "builtin", "no manifest");
    // The signal is posted in every case.
    EXPECT_EQ(mUpdates, static_cast<int>(fixtures.size()) + 2);
}

TEST_F(ThemeLoaderTest, EachBundleReappliesItsThemeOverWhatTheLastVersionTwoFileLeft)
{
    ZQRThemeLoader loader(&mView, nlohmann::json::object());
    apply(loader, "v2-accent-red.json");
    apply(loader, "v2-system-default.json");
    expectColors(loader, {}, "system", "system defaults");
    // A flat theme keeps the system defaults: its plain text and its unnamed keys take system colours.
    apply(loader, "v1-every-rule.json");
    EXPECT_TRUE(loader.getMIsSystemDefault());
    expectColors(loader,
                 {{"colorAccent", "#00FF0080"},
                  {"textColorPrimary", "builtin"},
                  {"buttonColorEnabled", "none"},
                  {"buttonColorEnabledInverse", "none"},
                  {"buildingNormalPinForeground", "#000012FF"}},
                 "system", "flat theme over system defaults");
    // A bundle without a theme: every key its default again, the empty ones included.
    apply(loader, std::nullopt);
    expectColors(loader, {}, "system", "no theme after system defaults");
    // A version-2 file without the flag turns the system defaults off.
    apply(loader, "v2-accent-red.json");
    EXPECT_FALSE(loader.getMIsSystemDefault());
    expectColors(loader, {{"colorAccent", "#FF0000FF"}}, "builtin", "back to built-in defaults");
}

TEST_F(ThemeLoaderTest, TheBundleReadySignalAppliesTheThemeBeforeThemeUpdatedIsDelivered)
{
    const nlohmann::json description = {
        {"machine", {{"initialState", "updateBundle"}, {"transitions", nlohmann::json::object()}}},
        {"components",
         {{{"class", "ZQRThemeLoader"}, {"id", "themeLoader"}, {"handles", {{{"signal", "BundleReady"}}}}}}},
    };
    ZQRStateMachine machine(&mView, description);
    const auto loader = std::dynamic_pointer_cast<ZQRThemeLoader>(machine.getComponent("themeLoader"));
    ASSERT_NE(loader, nullptr);
    std::vector<std::string> accentAtUpdate;
    int owner = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        &owner, "ThemeUpdated", &mView,
        [&](const platform::Notification&) { accentAtUpdate.push_back(hexOrNone(loader->colorAccent())); });

    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRBundleReadySignal>(bundleWithTheme("v2-accent-red.json"), nullptr, "bundle"), &mView);
    platform::RunLoop::main().runUntilIdle();
    platform::NotificationCenter::defaultCenter().removeObserver(&owner);
    EXPECT_EQ(accentAtUpdate, std::vector<std::string>{"#FF0000FF"});
}

TEST(ColorHelpers, HexadecimalTextsGiveTheirColourOrNone)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"#ff0000", "#FF0000FF"},
        {"#00ff0080", "#00FF0080"},
        {"#FFfFfF", "#FFFFFFFF"},
        {"#0dc7e7ff", "#0DC7E7FF"},
        // Only the length counts, and the first character is skipped whatever it is.
        {"x123456", "#123456FF"},
        {"\xC3\xA9"
         "123456",
         "#123456FF"},
        // Reading stops at the first character that is not a hexadecimal digit.
        {"#12zz56", "#000012FF"},
        {"x#ff000", "#000000FF"},
        {"#0x1234", "#000000FF"},
        {"#1234567z", "#01234567"},
        // Wrong lengths.
        {"#abc", "none"},
        {"", "none"},
        {"#", "none"},
        {"#ff00000", "none"},
        {"#ff0000000", "none"},
        {"#\xC3\xA9\xC3\xA9\xC3\xA9", "none"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(hexOrNone(ZQRColor::colorFromHexColorCode(text)), expected) << text;
}

TEST(ColorHelpers, HexCodesRoundEachComponentAndStayNineCharacters)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::pair<Color, std::string>> cases = {
        {{1, 1, 1, 1}, "#FFFFFFFF"},
        {{0, 0, 0, 0}, "#00000000"},
        {{0.5, 0.5, 0.5, 0.5}, "#80808080"},
        {{0x0d / 255.0, 0xc7 / 255.0, 0xe7 / 255.0, 1}, "#0DC7E7FF"},
        // Out of range, and no number: clamped, and 0.
        {{1.5, -0.2, nan, 1}, "#FF0000FF"},
    };
    for (const auto& [color, expected] : cases)
        EXPECT_EQ(ZQRColor::hexColorCode(color), expected);
    // Every 8-bit colour code reads back as itself.
    for (int value = 0; value < 256; value += 5) {
        char code[16];
        std::snprintf(code, sizeof code, "#%02X%02X%02X%02X", value, 255 - value, value / 2, 255 - value / 3);
        EXPECT_EQ(ZQRColor::hexColorCode(*ZQRColor::colorFromHexColorCode(code)), code);
    }
}

TEST(ColorHelpers, LighterAndDarkerScaleTheBrightnessAndKeepHueSaturationAndAlpha)
{
    struct Case
    {
        const char* mColor;
        const char* mLighter;
        const char* mDarker;
    };
    const std::vector<Case> cases = {
        {"#336699ff", "#4285C7FF", "#1F3D5CFF"},
        // Brightness is capped at 1 when lighter.
        {"#ff000080", "#FF000080", "#99000080"},
        {"#808080ff", "#A6A6A6FF", "#4D4D4DFF"},
        {"#ffffffff", "#FFFFFFFF", "#999999FF"},
        {"#00000000", "#00000000", "#00000000"},
    };
    for (const Case& c : cases) {
        const Color color = *ZQRColor::colorFromHexColorCode(c.mColor);
        EXPECT_EQ(hexOrNone(ZQRColor::lighterColor(color)), c.mLighter) << c.mColor;
        EXPECT_EQ(hexOrNone(ZQRColor::darkerColor(color)), c.mDarker) << c.mColor;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(ZQRColor::lighterColor(Color{nan, 0, 0, 1}), std::nullopt);
    EXPECT_EQ(ZQRColor::darkerColor(Color{0, 0, 0, nan}), std::nullopt);

    // An adaptive colour is made darker in both appearances.
    const AdaptiveColor teal = AdaptiveColor::systemTealColor();
    const std::optional<AdaptiveColor> darker = ZQRColor::darkerColor(teal);
    ASSERT_TRUE(darker);
    EXPECT_EQ(darker->getLight(), ZQRColor::darkerColor(teal.getLight()));
    EXPECT_EQ(darker->getDark(), ZQRColor::darkerColor(teal.getDark()));
    EXPECT_EQ(ZQRColor::darkerColor(AdaptiveColor(Color{1, 0, 0, 1}, Color{nan, 0, 0, 1})), std::nullopt);
}
