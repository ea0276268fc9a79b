// The sample venue's bundle as the build writes it, read through the SDK's own readers: its parameters, its
// venue layout in the user's language and its theme are the description's, not the readers' defaults.
#include "camera/ZQRSceneContext.h"
#include "framework/ZQRMapView.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/text/Localization.h"
#include "platform/views/AdaptiveColor.h"
#include "platform/views/Appearance.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/camera/ZQRExploreParams.h"
#include "sdk/compass/ZQRCompassParams.h"
#include "sdk/location/ZQRLocationParams.h"
#include "sdk/parameters/ZQRAppParams.h"
#include "sdk/parameters/ZQRParametersFiles.h"
#include "sdk/parameters/ZQRRoutingParams.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/places/ZQRBuilding.h"
#include "sdk/places/ZQRFloor.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/utilities/ZQRColor.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// The bundle folder above the configuration, as an application ships it.
std::shared_ptr<ZQRBundleManifest> sampleBundle()
{
    return std::make_shared<ZQRBundleManifest>(std::filesystem::path(QX_SAMPLE_BUNDLE_DIR).parent_path().string(),
                                               0);
}

class UserLanguages
{
public:
    explicit UserLanguages(Strings languages) { platform::setPreferredLanguages(std::move(languages)); }
    ~UserLanguages() { platform::setPreferredLanguages({}); }
};

} // namespace

TEST(SampleBundleFiles, TheParametersAreTheDescriptions)
{
    const std::shared_ptr<ZQRAppParams> params = ZQRParametersFiles::loadApplicationParameters(*sampleBundle());
    ASSERT_TRUE(params);
    EXPECT_DOUBLE_EQ(params->getMExploreParams()->getMPitch(), -50.0);
    EXPECT_TRUE(params->getMCompassParams()->getMEnabled());
    EXPECT_TRUE(params->getMLocationParams()->getMButtonAvailable());
    const ZQRRoutingParams& routing = *params->getMRoutingParams();
    EXPECT_TRUE(routing.getMAccessibleRouteOptionAvailable());
    // No list of its own: the readers' default pair is the routing graph's own attribute names.
    EXPECT_EQ(routing.getMAccessibleRouteAttributes(), (Strings{"escalator", "stairway"}));
    // What the description leaves out keeps its default.
    EXPECT_DOUBLE_EQ(routing.getMRouteWidth(), 1.0);
}

// Two buildings and the site's global layer; the centre's four floors stand, stacked, at their elevations
// around the ground floor; the pavilion's ground floor goes with the centre's; the texts follow the user's
// language where the map has it (French), else the map's own.
TEST(SampleBundleFiles, TheVenueHasTwoBuildingsASiteAndABasementInTheUsersLanguage)
{
    struct Case
    {
        Strings user;
        const char* site;
        const char* ground;
        const char* groundShort;
        const char* galleryDescription;
    };
    const Case cases[] = {
        {{}, "Lakeside Quarter", "Ground floor", "G", ""},
        {{"fr-CH", "en"}, "Quartier du Lac", "Rez-de-chaussée", "RdC", "Expositions d'été"},
        {{"de-AT"}, "Lakeside Quarter", "Ground floor", "G", ""},
    };
    for (const Case& c : cases) {
        std::shared_ptr<ZQRVenueLayout> venue;
        {
            UserLanguages user(c.user);
            venue = ZQRParametersFiles::loadVenueLayout(*sampleBundle());
        }
        const std::string what = c.user.empty() ? "no language" : c.user.front();
        ASSERT_TRUE(venue) << what;
        EXPECT_EQ(venue->getMGlobalLayerName(), "site") << what;
        EXPECT_EQ(venue->getMName().value_or("none"), c.site) << what;
        Strings buildings;
        for (const auto& building : venue->getMBuildings())
            buildings.push_back(building->getMId());
        ASSERT_EQ(buildings, (Strings{"main", "annex"})) << what;

        const ZQRBuilding& main = *venue->getMBuildings()[0];
        Strings floors;
        std::vector<int64_t> levels;
        std::vector<double> stack;
        for (const auto& floor : main.getMFloors()) {
            floors.push_back(floor->getMId());
            levels.push_back(floor->getMLevelIndex());
            stack.push_back(floor->getMStackHeight());
            EXPECT_EQ(floor->getMLayer().value_or(""), floor->getMId()) << what;
        }
        EXPECT_EQ(floors, (Strings{"main-2", "main-1", "main-0", "main-b1"})) << what;
        EXPECT_EQ(levels, (std::vector<int64_t>{2, 1, 0, -1})) << what;
        EXPECT_EQ(stack, (std::vector<double>{10.0, 5.0, 0.0, -5.0})) << what;
        EXPECT_EQ(main.getMGroundFloorId().value_or("none"), "main-0") << what;
        EXPECT_EQ(main.getFloorWithId("main-0")->getMName(), c.ground) << what;
        EXPECT_EQ(main.getFloorWithId("main-0")->getMShortName(), c.groundShort) << what;
        EXPECT_EQ(venue->getMBuildings()[1]->getFloorWithId("annex-1")->getMDescription(), c.galleryDescription)
            << what;

        const auto scene = venue->getDefaultSceneContext();
        ASSERT_TRUE(scene) << what;
        EXPECT_EQ(scene->getBuildingID().value_or(""), "main") << what;
        EXPECT_EQ(scene->getFloorID().value_or(""), "main-0") << what;
        const auto basement = venue->getSceneForLayerName("main-b1");
        ASSERT_TRUE(basement) << what;
        EXPECT_EQ(basement->getBuildingID().value_or(""), "main") << what;
        const auto site = venue->getSceneForLayerName("site");
        ASSERT_TRUE(site) << what;
        EXPECT_TRUE(site->isOutside()) << what;

        const auto annex = venue->getBuildingWithId("annex");
        Strings together;
        for (const auto& building :
             venue->getFocusedAndConnectedBuildings(annex, annex->getFloorWithId("annex-0")))
            together.push_back(building->getMId());
        EXPECT_EQ(together, (Strings{"annex", "main"})) << what;
    }
}

TEST(SampleBundleFiles, TheThemeIsVersionTwoWithTheDescriptionsColours)
{
    platform::VirtualClock clock;
    ZQRMapView view{ZQRMapView::WithoutLoad{}};
    ZQRThemeLoader loader(&view, nlohmann::json::object());
    loader.handleBundleReady(ZQRBundleReadySignal(sampleBundle(), nullptr, "bundle"));
    platform::RunLoop::main().runUntilIdle();
    const auto hex = [&loader](const char* key) {
        const auto colour = loader.colorForKey(key);
        return colour ? ZQRColor::hexColorCode(*colour) : std::string("none");
    };
    EXPECT_FALSE(loader.getMIsSystemDefault());
    EXPECT_EQ(hex("colorAccent"), "#2A7AB0FF");
    EXPECT_EQ(hex("colorAccentDark"), "#1C5A85FF");
    // "qx_" and a key the theme leaves out: the built-in colours.
    EXPECT_EQ(hex("buildingNormalPinForeground"), "#7E868EFF");
    EXPECT_EQ(hex("colorPrimary"), "#F3F3F3FF");
    // "system": the adaptive label colour, in either appearance.
    for (platform::Appearance::Style style : {platform::Appearance::eLight, platform::Appearance::eDark}) {
        platform::Appearance::setCurrent(style);
        EXPECT_EQ(hex("textColorPrimary"),
                  ZQRColor::hexColorCode(platform::AdaptiveColor::labelColor().resolvedColor(style)));
    }
    platform::Appearance::setCurrent(platform::Appearance::eLight);
}
