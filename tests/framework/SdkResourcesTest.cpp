#include "framework/ZQRMapView.h"
#include "platform/FileManager.h"
#include "platform/Localization.h"
#include "platform/StringsTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Every key the layer reads from the table "Quistrel".
const char* const mscKeys[] = {
    "BundleUpdater.NoHashNoAsset",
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
};

// Puts the preferred languages back as the environment has them when the test ends.
struct PreferredLanguages
{
    explicit PreferredLanguages(std::vector<std::string> languages)
    {
        platform::setPreferredLanguages(std::move(languages));
    }
    ~PreferredLanguages() { platform::setPreferredLanguages({}); }
};

} // namespace

TEST(SdkResources, TheBundlesAreFoundInTheResourceFolder)
{
    ASSERT_FALSE(ZQRMapView::getBundle().empty());
    EXPECT_TRUE(platform::fileExists(ZQRMapView::getBundle() + "/zqr_state_machine.json"));
    EXPECT_EQ(ZQRMapView::bundleForStrings().substr(ZQRMapView::bundleForStrings().size() - 22),
              "QuistrelStrings.bundle");
}

TEST(SdkResources, EveryLanguageHasATextForEveryKey)
{
    const std::string bundle = ZQRMapView::bundleForStrings();
    struct Language
    {
        const char* folder;
        std::vector<std::string> preferred;
    };
    const Language languages[] = {{"Base", {}}, {"en", {"en"}}, {"de", {"de"}}};
    std::vector<platform::StringsTable> tables;
    for (const Language& language : languages) {
        ASSERT_TRUE(platform::fileExists(bundle + "/" + language.folder + ".lproj/Quistrel.json"))
            << language.folder;
        tables.push_back(platform::StringsTable::load(bundle, "Quistrel", language.preferred));
        EXPECT_EQ(tables.back().getLanguage(), language.folder);
        std::set<std::string> texts;
        for (const char* key : mscKeys) {
            const std::string text = tables.back().localizedString(key, "");
            EXPECT_FALSE(text.empty()) << language.folder << " " << key;
            EXPECT_NE(text, key) << language.folder << " " << key;
        }
    }
    // The default texts are the English ones.
    for (const char* key : mscKeys)
        EXPECT_EQ(tables[0].localizedString(key), tables[1].localizedString(key)) << key;
    EXPECT_NE(tables[1].localizedString("Alert.Cancel"), tables[2].localizedString("Alert.Cancel"));
}

TEST(SdkResources, TextsFollowTheFirstPreferredLanguageTheBundleHas)
{
    const std::string english = platform::StringsTable::load(ZQRMapView::bundleForStrings(), "Quistrel", {"en"})
                                    .localizedString("BundleUpdater.DownloadMap");
    const std::string german = platform::StringsTable::load(ZQRMapView::bundleForStrings(), "Quistrel", {"de"})
                                   .localizedString("BundleUpdater.DownloadMap");
    ASSERT_NE(english, german);
    struct Case
    {
        std::vector<std::string> preferred;
        std::string expected;
    };
    const Case cases[] = {
        {{"de-AT"}, german},     {{"fr", "de"}, german}, {{"en-GB", "de"}, english},
        {{"fr", "it"}, english}, {{"de", "en"}, german},
    };
    for (const Case& c : cases) {
        PreferredLanguages languages(c.preferred);
        EXPECT_EQ(ZQRMapView::localizedString("BundleUpdater.DownloadMap"), c.expected) << c.preferred[0];
    }
    PreferredLanguages languages({"de"});
    EXPECT_EQ(ZQRMapView::localizedString("No.Such.Key"), "No.Such.Key");
    EXPECT_EQ(ZQRMapView::localizedString("No.Such.Key", "fallback"), "fallback");
}
