/*
 * Checks the strings and icons the SDK layer reads from its two bundles. The strings tables for
 * Base, English and German are held against a fixed key list and against the keys found by
 * scanning the layer's sources, then the choice of language is tried with several preference
 * lists. The icons are read at three scales and examined pixel by pixel, and a fresh run of the
 * generator is compared byte for byte with the files in the bundle. The preferred languages are
 * shared state, so a test that changes them does it through a guard object.
 */
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include "framework/ZQRMapView.h"
#include "platform/drawing/Image.h"
#include "platform/storage/FileManager.h"
#include "platform/text/Localization.h"
#include "platform/text/StringsTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// Every key the layer reads from the table "Quistrel".
const char* const mscKeys[] = {
    "BundleUpdater.NoHashNoAsset",
    "BundleUpdater.MapUnusable",
    "BundleUpdater.DownloadMap",
    "BundleUpdater.DownloadConfirm",
    "BundleUpdater.UpdateConfirm",
    "Alert.Ok",
    "Alert.Cancel",
    "Unit.Hours",
    "Unit.Minutes",
    "Unit.Meters",
    "Unit.Kilometers",
    "SplashView.UpdatingBundle",
    "SplashView.LoadingMap",
    "SplashView.LoadingParameters",
    "SplashView.SelectingDataset",
    "LocationServices.DisabledTitle",
    "LocationServices.DisabledMsg",
    "Navigation.Unknown",
    "Navigation.GoStraight",
    "Navigation.TurnGentleRight",
    "Navigation.TurnGentleLeft",
    "Navigation.TurnRight",
    "Navigation.TurnLeft",
    "Navigation.TurnSharpRight",
    "Navigation.TurnSharpLeft",
    "Navigation.UTurnRight",
    "Navigation.UTurnLeft",
    "Navigation.Start",
    "Navigation.End",
    "Navigation.GoUp",
    "Navigation.GoDown",
    "Navigation.ChangeModality",
    "Navigation.ChangeLayer",
    "Navigation.Waypoint",
    "Navigation.Exit",
    "Navigation.Then",
    "Navigation.OnceAt",
    "Navigation.OnceOutside",
    "Navigation.OnceInside",
    "Navigation.Leave",
    "Navigation.Enter",
    "Navigation.And",
    "Navigation.ArriveAt",
    "Navigation.Near",
    "LocatePlaceView.Search",
    "LocatePlaceView.Places",
    "Location.YourLocation",
    "NavigationView.GeneratingRoute",
    "NavigationView.RegeneratingRoute",
    "RouteSetupView.Title",
    "RouteSetupView.AddStart",
    "RouteSetupView.AddDestination",
    "RouteSetupView.PlaceNotAvailable",
    "RouteSetupView.Optimize",
    "RouteSetupView.Optimized",
    "RouteSetupView.Accessible",
    "RouteSetupView.Start",
    "RouteSetupView.ComputeFail",
    "RouteView.Title",
    "RouteView.Options",
};

// Every strings key written in the layer's sources: a quoted "Word.Word" of letters, the form every key of the
// table has (screens keep their keys in tables as often as they pass them to the lookup directly).
std::set<std::string> keysInTheSources()
{
    // Both words need a capital and at least one more letter, and the quotes must enclose nothing
    // else: "Alert.Ok" is found, "No.Such.Key" and "icon.png" are not. A new key has to keep this
    // form to be covered by the scan.
    const std::regex key("\"([A-Z][A-Za-z]+\\.[A-Z][A-Za-z]+)\"");
    std::set<std::string> keys;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(QX_SDK_SOURCE_DIR)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
            continue;
        // The match iterators refer to this string and to the regex, so both must outlive the loop
        // below.
        const std::string text = readFile(entry.path().string());
        for (auto match = std::sregex_iterator(text.begin(), text.end(), key); match != std::sregex_iterator();
             ++match)
            keys.insert((*match)[1].str());
    }
    // Group 1 leaves out the quotes, and the set folds a key used in several places into one
    // entry.
    return keys;
}

// Puts the preferred languages back as the environment has them when the test ends.
struct PreferredLanguages
{
    explicit PreferredLanguages(std::vector<std::string> languages)
    {
        platform::setPreferredLanguages(std::move(languages));
    }
    // An empty list drops the test's own choice, also when a failed ASSERT leaves the test early.
    ~PreferredLanguages() { platform::setPreferredLanguages({}); }
};

} // namespace

TEST(SdkResources, TheBundlesAreFoundInTheResourceFolder)
{
    // Fatal, because with an empty path the next check would look for the file in the root folder.
    ASSERT_FALSE(ZQRMapView::getBundle().empty());
    // The expected name has 22 characters, 15 before ".bundle" and 7 for it, so exactly the end of
    // the path is compared. The count must change together with the name.
    EXPECT_TRUE(platform::fileExists(ZQRMapView::getBundle() + "/zqr_state_machine.json"));
    EXPECT_EQ(ZQRMapView::bundleForStrings().substr(ZQRMapView::bundleForStrings().size() - 22),
              "QuistrelStrings.bundle");
}

// Loads one table per language and looks up every key in it, first from the fixed list and then
// from the source scan. The fixed list also covers keys the scan might not see.
TEST(SdkResources, EveryLanguageHasATextForEveryKey)
{
    const std::string bundle = ZQRMapView::bundleForStrings();
    struct Language
    {
        const char* folder;
        std::vector<std::string> preferred;
    };
    // The order matters: tables is filled in step with this array, and the last checks use 0 for
    // Base, 1 for English and 2 for German. An empty preference list is what selects Base.
    const Language languages[] = {{"Base", {}}, {"en", {"en"}}, {"de", {"de"}}};
    std::vector<platform::StringsTable> tables;
    for (const Language& language : languages) {
        ASSERT_TRUE(platform::fileExists(bundle + "/" + language.folder + ".lproj/Quistrel.json"))
            << language.folder;
        tables.push_back(platform::StringsTable::load(bundle, "Quistrel", language.preferred));
        // A load with no matching language still yields texts, so the table must name the folder
        // it came from; otherwise a fallback could pass for the language under test.
        EXPECT_EQ(tables.back().getLanguage(), language.folder);
        std::set<std::string> texts;
        for (const char* key : mscKeys) {
            // With an empty default, a missing key can show itself as an empty text or as the key,
            // and both are refused.
            const std::string text = tables.back().localizedString(key, "");
            EXPECT_FALSE(text.empty()) << language.folder << " " << key;
            EXPECT_NE(text, key) << language.folder << " " << key;
        }
    }
    // Whatever key the code asks for has its text in every language, so no screen shows a raw key.
    const std::set<std::string> used = keysInTheSources();
    // A lower bound on the keys found: if the scan matched nothing, the loop below would pass
    // without checking anything.
    EXPECT_GE(used.size(), 35u);
    for (size_t i = 0; i < tables.size(); ++i) {
        for (const std::string& key : used) {
            const std::string text = tables[i].localizedString(key, "");
            EXPECT_FALSE(text.empty() || text == key) << languages[i].folder << " has no text for " << key;
        }
    }
    // The default texts are the English ones.
    for (const char* key : mscKeys)
        EXPECT_EQ(tables[0].localizedString(key), tables[1].localizedString(key)) << key;
    // One text that must differ, so that a German table filled with the English texts does not
    // pass.
    EXPECT_NE(tables[1].localizedString("Alert.Cancel"), tables[2].localizedString("Alert.Cancel"));
}

// Takes the expected texts straight from the English and German tables, then asks the map view for
// the same key under each preference list.
TEST(SdkResources, TextsFollowTheFirstPreferredLanguageTheBundleHas)
{
    const std::string english = platform::StringsTable::load(ZQRMapView::bundleForStrings(), "Quistrel", {"en"})
                                    .localizedString("BundleUpdater.DownloadMap");
    const std::string german = platform::StringsTable::load(ZQRMapView::bundleForStrings(), "Quistrel", {"de"})
                                   .localizedString("BundleUpdater.DownloadMap");
    // If the two texts were equal, no case below could tell which language was chosen.
    ASSERT_NE(english, german);
    struct Case
    {
        std::vector<std::string> preferred;
        std::string expected;
    };
    // A region falls back to its language, so "de-AT" gives German. Languages the bundle lacks are
    // skipped, so "fr" then "de" gives German too, while "en-GB" before "de" already settles on
    // English. With no match at all, as for "fr" and "it", the default texts are English.
    const Case cases[] = {
        {{"de-AT"}, german},     {{"fr", "de"}, german}, {{"en-GB", "de"}, english},
        {{"fr", "it"}, english}, {{"de", "en"}, german},
    };
    for (const Case& c : cases) {
        // Lives for one round, so each case starts from the reset list.
        PreferredLanguages languages(c.preferred);
        EXPECT_EQ(ZQRMapView::localizedString("BundleUpdater.DownloadMap"), c.expected) << c.preferred[0];
    }
    PreferredLanguages languages({"de"});
    // A key without a text comes back as itself unless the caller gives a default, here with
    // German preferred.
    EXPECT_EQ(ZQRMapView::localizedString("No.Such.Key"), "No.Such.Key");
    EXPECT_EQ(ZQRMapView::localizedString("No.Such.Key", "fallback"), "fallback");
}

TEST(SdkResources, TheLayeredIconsExistAtThreeScalesInTheThreeLayerColoursOnly)
{
    // Name and size in points.
    const struct
    {
        const char* name;
        int width, height;
    } icons[] = {
        {"icon_compass", 40, 40},
        {"icon_location_tracker_disabled", 40, 40},
        {"icon_location_tracker_enabled", 40, 40},
        {"icon_location_tracker_enabled_custom", 40, 40},
        {"icon_location_tracker_enabled_follow", 40, 40},
        {"icon_location_tracker_no_valid_location", 40, 40},
        {"marker_position", 24, 24},
        {"marker_location_accuracy", 48, 48},
        {"marker_location_heading", 48, 48},
        {"marker_place_focused", 32, 44},
        {"marker_building_normal", 32, 44},
        {"marker_building_focused", 32, 44},
        {"icon_search", 40, 40},
        {"icon_arrow_left", 40, 40},
        {"icon_close", 40, 40},
        {"icon_navigation", 40, 40},
    };
    const std::string bundle = ZQRMapView::getBundle();
    for (const auto& icon : icons) {
        for (int scale = 1; scale <= 3; ++scale) {
            const std::string file =
                std::string(icon.name) + (scale == 1 ? "" : "@" + std::to_string(scale) + "x") + ".png";
            platform::Image image;
            // Fatal, since the size and pixel checks need a decoded image.
            ASSERT_TRUE(platform::readPng(bundle + "/" + file, image)) << file;
            EXPECT_EQ(image.mWidth, icon.width * scale) << file;
            EXPECT_EQ(image.mHeight, icon.height * scale) << file;
            // Premultiplied, a mix of pure red, green and blue has R + G + B = A: no white, grey or black, and
            // nothing else the recolouring would misread. Rounding leaves at most 1 per channel.
            int drawn = 0;
            int worst = 0;
            for (int y = 0; y < image.mHeight; ++y) {
                for (int x = 0; x < image.mWidth; ++x) {
                    const uint8_t* p = image.pixel(x, y);
                    const int a = p[3];
                    drawn += a > 0;
                    // The file's channels are not premultiplied, so each is scaled by alpha here,
                    // with 127 added to round to the nearest. For (128, 127, 0) at alpha 200 that
                    // gives 100 + 100 + 0 = 200, a difference of 0. Opaque white gives 765 against
                    // 255 and fails, as does opaque black with 0. A fully transparent pixel gives
                    // 0 whatever its colour.
                    const int sum = (p[0] * a + 127) / 255 + (p[1] * a + 127) / 255 + (p[2] * a + 127) / 255;
                    worst = std::max(worst, std::abs(sum - a));
                }
            }
            EXPECT_LE(worst, 3) << file;
            // More than a tenth of the pixels must be visible, at 40 by 40 at least 161 of 1600. A
            // blank image would otherwise pass the colour check, since its differences are all 0.
            EXPECT_GT(drawn, image.mWidth * image.mHeight / 10) << file << ": nearly empty";
        }
    }
}

// Runs the generator into a temporary folder and looks up each file it wrote under the same name
// in the bundle. Files that only the bundle has, such as the state machine's description, are not
// compared.
TEST(SdkResources, TheIconGeneratorGivesTheSameBytesEveryRun)
{
    TempDir dir;
    const std::string command = std::string(QX_SDK_IMAGES) + " " + dir.file("icons") + " 2>&1";
    // Fatal, because listing a folder that was never written would throw. The command is shown on
    // failure.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    size_t compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("icons"))) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(readFile(entry.path().string()), readFile(ZQRMapView::getBundle() + "/" + name)) << name;
        ++compared;
    }
    // Without the count, a generator that wrote too few files, or none, would pass the loop. It
    // has to be adjusted whenever the generator's set of files changes.
    EXPECT_EQ(compared, 126u);
}
