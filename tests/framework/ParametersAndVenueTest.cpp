/*
 * Checks how the files of a map bundle become parameter and venue objects, and how the loader
 * component announces them. Most tests run a table of cases against sample files or a TempDir
 * bundle; summary flattens a parameters object into one text so that a single comparison covers
 * it. The venue tests go from the chosen language and the layout file to buildings, floors, stack
 * heights and scene lookups. The last test drives the loader through signals and the main run
 * loop. The user's languages and the notification centre are shared by the whole process, so what
 * a test sets there has to be undone before the next case.
 */
#include "camera/ZQRSceneContext.h"
#include "framework/ZQRMapView.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/text/Localization.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/camera/ZQRCameraDrivenExplorerParams.h"
#include "sdk/camera/ZQRExploreParams.h"
#include "sdk/compass/ZQRCompassParams.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRErrorSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/location/ZQRLocationParams.h"
#include "sdk/parameters/ZQRAppParams.h"
#include "sdk/parameters/ZQRLocatePlaceParams.h"
#include "sdk/parameters/ZQRNavigationParams.h"
#include "sdk/parameters/ZQRParametersFiles.h"
#include "sdk/parameters/ZQRParametersLoader.h"
#include "sdk/parameters/ZQRRoutingParams.h"
#include "sdk/places/ZQRBuilding.h"
#include "sdk/places/ZQRFloor.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/statistics/ZQRStatisticsParams.h"
#include "sdk/utilities/ZQRJson.h"
#include "sdk/utilities/ZQRLocale.h"

#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Every value a parameters object holds, in one text, so that a table can compare whole objects.
std::string summary(const ZQRAppParams& params)
{
    // Puts a comma after each entry, the last one included: two entries read "[p1,p2,]" and an
    // empty list reads "[]". The expected texts below carry that trailing comma.
    auto list = [](const Strings& strings) {
        std::string text = "[";
        for (const std::string& s : strings)
            text += s + ",";
        return text + "]";
    };
    const auto& routing = *params.getMRoutingParams();
    const auto& statistics = *params.getMStatisticsParams();
    // std::to_string settles the form of the expected texts: doubles have six decimals, as in
    // -55.000000, and bools read 0 or 1. The four statistics flags run together without a
    // separator, in the order enabled, location, camera, interest. A changed label or order here
    // means changing the literal texts in the tests too.
    return "pitch=" + std::to_string(params.getMExploreParams()->getMPitch()) +
           " compass=" + std::to_string(params.getMCompassParams()->getMEnabled()) +
           " locate=" + std::to_string(params.getMLocatePlaceParams()->getMButtonAvailable()) +
           " routing=" + std::to_string(routing.getMEnabled()) +
           " accessible=" + std::to_string(routing.getMAccessibleRouteOptionAvailable()) +
           " modalities=" + list(routing.getMAccessibleRouteModalities()) +
           " attributes=" + list(routing.getMAccessibleRouteAttributes()) +
           " width=" + std::to_string(routing.getMRouteWidth()) +
           " lost=" + std::to_string(routing.getMRecomputeWhenLostDistance()) +
           " navigationView=" + std::to_string(params.getMNavigationParams()->getMNavigationViewAvailable()) +
           " options=" + std::to_string(params.getMNavigationParams()->getMOptionsButtonAvailable()) +
           " location=" + std::to_string(params.getMLocationParams()->getMButtonAvailable()) +
           " explorer=" + std::to_string(params.getMCameraDrivenExplorerParams()->getMEnabled()) +
           " threshold=" + std::to_string(params.getMCameraDrivenExplorerParams()->getMDistanceThreshold()) +
           " statistics=" + std::to_string(statistics.getMEnabled()) +
           std::to_string(statistics.getMLogLocation()) + std::to_string(statistics.getMLogCamera()) +
           std::to_string(statistics.getMLogInterest()) + " tracked=" + list(statistics.getMTrackedPlaceIDs());
}

// Built during static initialisation, before main, so the ZQRAppParams constructor must not depend
// on globals of other source files that may not be initialised yet. The first test pins this text
// to a literal; the others compare with it, so a changed default has to be edited there and in the
// wrong-types row.
const std::string kDefaults = summary(ZQRAppParams(nlohmann::json::object()));

// The user's languages for the test's length.
class UserLanguages
{
public:
    // The setting is process-wide. The destructor puts back an empty list, not the list it found,
    // so an inner object of this type would also wipe the languages of an outer one.
    explicit UserLanguages(Strings languages) { platform::setPreferredLanguages(std::move(languages)); }
    ~UserLanguages() { platform::setPreferredLanguages({}); }
};

// The languages hold just while the layout is loaded and are cleared on return. Tests read the
// names afterwards and still expect the chosen language, so the texts have to be settled during
// loading, not looked up on access.
std::shared_ptr<ZQRVenueLayout> sampleVenue(Strings languages)
{
    UserLanguages user(std::move(languages));
    const ZQRBundleManifest manifest(testDataPath("params/bundle"), 0);
    return ZQRParametersFiles::loadVenueLayout(manifest);
}

// Keeps the order of getMFloors, because the stacking test compares the order as well as the
// identifiers.
Strings floorIds(const ZQRBuilding& building)
{
    Strings ids;
    for (const auto& floor : building.getMFloors())
        ids.push_back(floor->getMId());
    return ids;
}

} // namespace

TEST(ParametersFiles, EverySectionTakesItsDefaultsOrItsTypedValues)
{
    // In statistics=0101 the section is disabled as a whole, location logging is on, camera
    // logging off and interest logging on. The single flags keep their own defaults even while the
    // section is off.
    EXPECT_EQ(kDefaults, "pitch=-55.000000 compass=0 locate=1 routing=1 accessible=0 modalities=[] "
                         "attributes=[escalator,stairway,] width=1.000000 lost=25.000000 navigationView=1 "
                         "options=1 location=0 explorer=1 threshold=0 statistics=0101 tracked=[]");
    // Bools and doubles from texts, an explicit empty list, null as absent, a list's texts only.
    const ZQRAppParams typed(ZQRJson::initWithJsonFile(testDataPath("params/typed.json")));
    // The empty attributes list shows that a list given as empty replaces the default of escalator
    // and stairway instead of falling back to it. Here 1011 reads as enabled, location off, camera
    // on, interest on.
    EXPECT_EQ(summary(typed), "pitch=-40.500000 compass=1 locate=0 routing=0 accessible=1 modalities=[lift,ramp,] "
                              "attributes=[] width=2.500000 lost=40.000000 navigationView=0 options=1 "
                              "location=1 explorer=0 threshold=12 statistics=1011 tracked=[p1,p2,]");
    // The statistics interface starts from a section made without data: everything off.
    const ZQRStatisticsParams plain;
    // This differs from a section read from an empty object, where location and interest logging
    // default to on. Making the default constructor share the JSON defaults would break this
    // check.
    EXPECT_FALSE(plain.getMLogLocation() || plain.getMLogInterest() || plain.getMEnabled());
}

TEST(ParametersFiles, BrokenParametersFilesGiveTheDefaults)
{
    // The last row differs from kDefaults in one value, the threshold, which is 2147483647 instead
    // of 0. That is the largest 32-bit signed integer: an oversized number is clamped, not treated
    // as a wrong type.
    const struct
    {
        const char* file;
        std::string expected;
    } cases[] = {
        {"truncated.json", kDefaults},
        {"top-level-list.json", kDefaults},
        {"not-json.json", kDefaults},
        {"empty.json", kDefaults},
        {"binary.json", kDefaults},
        {"missing.json", kDefaults},
        // Wrongly typed values and sections take their defaults; a huge threshold saturates.
        {"wrong-types.json",
         "pitch=-55.000000 compass=0 locate=1 routing=1 accessible=0 modalities=[] "
         "attributes=[escalator,stairway,] "
         "width=1.000000 lost=25.000000 navigationView=1 options=1 location=0 explorer=1 threshold=2147483647 "
         "statistics=0101 tracked=[]"},
    };
    for (const auto& c : cases) {
        // Neither the reader nor the constructor may throw for these files. A file that is missing
        // or cannot be parsed has to end up like an empty object, since an exception here would
        // fail the test before the comparison.
        const ZQRAppParams params(ZQRJson::initWithJsonFile(testDataPath(std::string("params/") + c.file)));
        EXPECT_EQ(summary(params), c.expected) << c.file;
    }
}

TEST(ParametersFiles, TheBundlesFilesAreReadWithTheUsersLanguageOverTheDefaultTexts)
{
    const ZQRBundleManifest manifest(testDataPath("params/bundle"), 0);
    // The default pitch is -55, so -30 proves that the bundle's own parameters file was read.
    EXPECT_EQ(ZQRParametersFiles::loadApplicationParameters(manifest)->getMExploreParams()->getMPitch(), -30.0);

    // For "fr" and "en-GB" the map has no French, so the second preference is tried and its region
    // dropped, which finds "en". The name of hall-1 comes from the German texts alone; for the
    // other two users it is empty and not replaced by the identifier.
    const struct
    {
        Strings user;
        const char* hall;
        const char* hallShort;
        const char* ground;
        const char* first;
    } cases[] = {
        // "de-AT" finds "de"; its texts win key by key, the default file keeps the others.
        {{"de-AT", "en"}, "Haupthalle", "Hall", "Erdgeschoss", "Erster Stock"},
        {{"fr", "en-GB"}, "Main hall (en)", "Hall", "Ground floor", ""},
        // No language of the map: the default texts alone.
        {{"ja"}, "Main hall", "Hall", "Ground floor", ""},
    };
    for (const auto& c : cases) {
        const auto venue = sampleVenue(c.user);
        ASSERT_TRUE(venue);
        const auto hall = venue->getBuildingWithId("hall");
        ASSERT_TRUE(hall);
        EXPECT_EQ(hall->getMName(), c.hall) << c.user.front();
        EXPECT_EQ(hall->getMShortName(), c.hallShort) << c.user.front();
        EXPECT_EQ(hall->getMDescription(), "Where it starts") << c.user.front();
        EXPECT_EQ(hall->getFloorWithId("hall-0")->getMName(), c.ground) << c.user.front();
        EXPECT_EQ(hall->getFloorWithId("hall-0")->getMShortName(), "G") << c.user.front();
        EXPECT_EQ(hall->getFloorWithId("hall-1")->getMName(), c.first) << c.user.front();
        // Texts that are no strings read as empty.
        EXPECT_EQ(venue->getBuildingWithId("annex")->getFloorWithId("annex-1")->getMName(), "");
        EXPECT_EQ(venue->getMName(), "Campus");
    }
}

TEST(ParametersFiles, LanguagesAreTheResourceSubfoldersAndMatchByRegionThenLanguage)
{
    // The exact list fixes the order of the result too, and leaves out JSON files that lie beside
    // the language folders.
    EXPECT_EQ(ZQRLocale::preferredMapLanguages(testDataPath("params/bundle/resources")), (Strings{"de", "en"}));
    EXPECT_TRUE(ZQRLocale::preferredMapLanguages(testDataPath("params/no-such-folder")).empty());
    // A user language is tried in full before the next one. For fr-CA then en, a map with en-US
    // and fr-FR gives fr-FR, because French by language beats the second choice. An exact match
    // beats an earlier loose one: it then en gives en although en-US stands first. Case and the
    // underscore do not count, and the result keeps the map's spelling: fr_ca gives FR-CA.
    const struct
    {
        Strings user;
        Strings map;
        const char* chosen;
    } cases[] = {
        {{"de-AT"}, {"en", "de"}, "de"},
        {{"fr-CA", "en"}, {"fr", "fr-CA", "en"}, "fr-CA"},
        {{"fr_ca"}, {"en", "FR-CA"}, "FR-CA"},
        {{"fr-CA", "en"}, {"en-US", "fr-FR"}, "fr-FR"},
        {{"it", "en"}, {"en-US", "en"}, "en"},
        {{"it"}, {"en", "de"}, ""},
        {{}, {"en", "de"}, ""},
        {{""}, {"", "en"}, ""},
    };
    for (const auto& c : cases) {
        // Calling front() on an empty vector is undefined, and one row has no user language, so
        // the message tests for that first.
        EXPECT_EQ(ZQRLocale::bestMatchLanguage(c.user, c.map), c.chosen)
            << (c.user.empty() ? "no user language" : c.user.front());
    }
}

TEST(ParametersFiles, WithoutLocalisedTextsEverythingIsNamedByItsIdentifier)
{
    TempDir bundle;
    std::filesystem::create_directories(bundle.file("resources"));
    bundle.write("resources/qx_venue_layout.json",
                 R"({"layer": "site", "buildings": {"B": {"floors": {"B0": {"layer": "b0"}}}}})");
    // A language folder whose file has the wrong key path yields nothing either.
    std::filesystem::create_directories(bundle.file("resources/en"));
    // The user's language matches this folder, so its file is a real candidate, but the name "x"
    // sits under a path that is not looked up. It must not appear as the name of building B.
    bundle.write("resources/en/qx_localized.json",
                 R"({"locale": {"default": {"venueLayout": {"B": {"name": "x"}}}}})");
    // Has to stay alive until loadVenueLayout has run, as the language is chosen during that call.
    UserLanguages user({"en"});
    const ZQRBundleManifest manifest(bundle.file(""), 0);
    const auto venue = ZQRParametersFiles::loadVenueLayout(manifest);
    ASSERT_TRUE(venue);
    // The fallbacks differ by kind: the venue takes its layer name, building and floor take their
    // identifiers, and the short name follows the same rule. A description has no fallback and
    // stays empty.
    EXPECT_EQ(venue->getMName(), "site");
    const auto building = venue->getBuildingWithId("B");
    EXPECT_EQ(building->getMName(), "B");
    EXPECT_EQ(building->getMShortName(), "B");
    EXPECT_EQ(building->getMDescription(), "");
    EXPECT_EQ(building->getFloorWithId("B0")->getMName(), "B0");
    // The bundle holds a layout and a language file but no parameters file, which is not an error:
    // the application parameters are then the defaults.
    EXPECT_EQ(summary(*ZQRParametersFiles::loadApplicationParameters(manifest)), kDefaults);

    // No layout file: no venue, which the loader reports.
    TempDir empty;
    std::filesystem::create_directories(empty.file("resources"));
    // A missing layout gives a null venue, while a layout that exists but cannot be parsed gives
    // an empty, non-null one, as the broken-layouts test below shows. Callers must keep the two
    // results apart.
    EXPECT_FALSE(ZQRParametersFiles::loadVenueLayout(ZQRBundleManifest(empty.file(""), 0)));
}

TEST(VenueLayout, FloorsStackAroundTheGroundFloorHighestFirst)
{
    // The sample map has no Japanese, so the default texts apply and the results do not hang on a
    // translation.
    const auto venue = sampleVenue({"ja"});
    ASSERT_TRUE(venue);
    Strings buildings;
    for (const auto& building : venue->getMBuildings())
        buildings.push_back(building->getMId());
    // This is not alphabetical order, while nlohmann's json iterates an object by sorted key. The
    // buildings are therefore put in order after reading, and dropping that step would bring annex
    // first.
    EXPECT_EQ(buildings, (Strings{"hall", "annex", "bunker"}));

    // Heights are listed in the order of the floors, highest first. In hall, hall-2 stands at 7.5
    // instead of 7.0, which is 4.0 above hall-1 where the default step is 3.5. A null ground
    // stands for no ground floor, while a missing default floor is an empty text.
    const struct
    {
        const char* building;
        Strings floors;
        std::vector<double> stackHeights;
        const char* ground;
        const char* defaultFloor;
        const char* defaultScene;
    } cases[] = {
        // Levels -1, 0, 1 at the defaults stack at -3.5, 0 and 3.5; the top floor's own minimum height and
        // the gap below it lift it further.
        {"hall",
         {"hall-2", "hall-1", "hall-0", "hall-b1"},
         {7.5, 3.5, 0.0, -3.5},
         "hall-0",
         "hall-0",
         "{Building ID:hall, Floor ID:hall-0}"},
        // Ground is the lowest floor at or above 0; the default floor is taken as given, even when missing.
        {"annex",
         {"annex-3", "annex-2", "annex-1"},
         {7.0, 3.5, 0.0},
         "annex-1",
         "annex-9",
         "{Building ID:annex, Floor ID:annex-9}"},
        // Only basements: no ground floor, heights relative to the lowest floor, no default floor.
        {"bunker", {"bunker-1", "bunker-2"}, {3.5, 0.0}, nullptr, "", "{Outside}"},
    };
    for (const auto& c : cases) {
        const auto building = venue->getBuildingWithId(c.building);
        ASSERT_TRUE(building) << c.building;
        EXPECT_EQ(floorIds(*building), c.floors) << c.building;
        std::vector<double> heights;
        for (const auto& floor : building->getMFloors())
            heights.push_back(floor->getMStackHeight());
        // Exact comparison of doubles works because 3.5, 7.0 and 7.5 are exact in binary. Sample
        // heights such as 3.3 would need a tolerance.
        EXPECT_EQ(heights, c.stackHeights) << c.building;
        // A std::string cannot be made from a null pointer, so a null in the table is turned into
        // an empty optional first.
        EXPECT_EQ(building->getMGroundFloorId(), c.ground ? std::optional<std::string>(c.ground) : std::nullopt)
            << c.building;
        EXPECT_EQ(building->getMDefaultFloorId(), c.defaultFloor) << c.building;
        EXPECT_EQ(building->getDefaultScene()->description(), c.defaultScene) << c.building;
    }
    const auto hall = venue->getBuildingWithId("hall");
    EXPECT_TRUE(hall->getMExploreTo());
    EXPECT_FALSE(hall->getMExploreFrom());
    // The copy is shallow: a new building object that shares its floor objects with the original,
    // so a change made to a floor through one shows in the other.
    const auto copy = hall->copy();
    EXPECT_NE(copy.get(), hall.get());
    EXPECT_EQ(copy->getMFloors().front().get(), hall->getMFloors().front().get());
}

TEST(VenueLayout, LookupsBetweenLayersScenesBuildingsAndFloors)
{
    const auto venue = sampleVenue({"ja"});
    ASSERT_TRUE(venue);
    EXPECT_TRUE(venue->isGlobalModeAvailable());
    EXPECT_TRUE(venue->isFloorModeAvailable());
    EXPECT_EQ(venue->getDefaultSceneContext()->description(), "{Building ID:hall, Floor ID:hall-0}");

    EXPECT_EQ(venue->getSceneForLayerName("site")->description(), "{Outside}");
    // The lookup goes by layer name, not by floor identifier: layer annex_2 belongs to floor
    // annex-2.
    EXPECT_EQ(venue->getSceneForLayerName("annex_2")->description(), "{Building ID:annex, Floor ID:annex-2}");
    EXPECT_FALSE(venue->getSceneForLayerName("nothing"));
    // The outdoor layer is shown under its layer name, although the venue itself is named
    // "Campus". A floor's layer is shown under the floor's localised name.
    EXPECT_EQ(venue->getDisplayNameForLayerName("site"), "site");
    EXPECT_EQ(venue->getDisplayNameForLayerName("hall_0"), "Ground floor");
    EXPECT_FALSE(venue->getDisplayNameForLayerName("nothing"));
    EXPECT_EQ(venue->getLayerNameForSceneContext(ZQRSceneContext()), "site");
    EXPECT_EQ(venue->getLayerNameForSceneContext(ZQRSceneContext("hall", "hall-b1")), "hall_b1");
    // The floor hall-b1 exists, but in another building. Building and floor have to belong
    // together, otherwise there is no layer name.
    EXPECT_FALSE(venue->getLayerNameForSceneContext(ZQRSceneContext("annex", "hall-b1")));

    // The return value and the outputs are separate results. No building and no floor means
    // outside, which counts as found with both outputs null. Hall with annex-1 returns false yet
    // still fills in the building, so a caller must not take a non-null building as success. A
    // floor alone is enough to find its building.
    const struct
    {
        std::optional<std::string> building;
        std::optional<std::string> floor;
        bool found;
        const char* foundBuilding;
        const char* foundFloor;
    } cases[] = {
        {std::nullopt, std::nullopt, true, nullptr, nullptr},
        {"hall", std::nullopt, true, "hall", "hall-0"},
        {"hall", "hall-2", true, "hall", "hall-2"},
        {"hall", "annex-1", false, "hall", nullptr},
        // A default floor that does not exist, and no level 0 to fall back on.
        {"annex", std::nullopt, false, "annex", nullptr},
        {std::nullopt, "annex-2", true, "annex", "annex-2"},
        {std::nullopt, "nowhere", false, nullptr, nullptr},
        {"nothing", std::nullopt, false, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // Fresh null pointers for each row, so that a result left from the row before cannot pass
        // for an output of this call.
        std::shared_ptr<ZQRBuilding> building;
        std::shared_ptr<ZQRFloor> floor;
        const std::string what = c.building.value_or("-") + "/" + c.floor.value_or("-");
        EXPECT_EQ(venue->retrieveBuildingAndFloor(c.building, c.floor, building, floor), c.found) << what;
        EXPECT_EQ(building ? building->getMId() : "", c.foundBuilding ? c.foundBuilding : "") << what;
        EXPECT_EQ(floor ? floor->getMId() : "", c.foundFloor ? c.foundFloor : "") << what;
    }

    // Connected floors the venue knows follow the focused one; unknown identifiers are left out.
    const auto hall = venue->getBuildingWithId("hall");
    const auto ground = hall->getFloorWithId("hall-0");
    Strings connected;
    for (const auto& floor : venue->getFocusedAndConnectedFloors(ground))
        connected.push_back(floor->getMId());
    EXPECT_EQ(connected, (Strings{"hall-0", "annex-1"}));
    // A null focused floor gives an empty list, not a list that holds a null.
    EXPECT_TRUE(venue->getFocusedAndConnectedFloors(nullptr).empty());
    Strings buildings;
    for (const auto& building : venue->getFocusedAndConnectedBuildings(hall, ground))
        buildings.push_back(building->getMId());
    // The focused building comes first, and annex follows because the connected floor annex-1 lies
    // in it.
    EXPECT_EQ(buildings, (Strings{"hall", "annex"}));
}

TEST(VenueLayout, BrokenLayoutsGiveAVenueOfDefaults)
{
    // An entry of the wrong type still counts: buildings "x" and [1] give two buildings without
    // floors, and floor 7 gives a floor of defaults. The overlarge stack values are written as
    // texts because nlohmann's parser rejects a bare number beyond the range of a double. The
    // integer 99999999999999999999 exceeds 64 bits and is read as a double.
    const struct
    {
        const char* what;
        const char* layout;
        bool global;
        size_t buildings;
        size_t floors;
        bool defaultScene;
    } cases[] = {
        {"empty", "", false, 0, 0, false},
        {"truncated", R"({"layer": "site", "buildings": {"B": {"floors": {"F": )", false, 0, 0, false},
        {"a list", R"([{"layer": "site"}])", false, 0, 0, false},
        {"only a layer", R"({"layer": "site"})", true, 0, 0, true},
        {"a layer that is no text", R"({"layer": 5, "buildings": []})", false, 0, 0, false},
        {"buildings of the wrong type", R"({"layer": "site", "buildings": {"B": "x", "C": [1]}})", true, 2, 0,
         true},
        {"floors of the wrong type",
         R"({"buildings": {"B": {"displayIndex": {"a": 1}, "floors": {"F": 7, "G": {"levelIndex": [1],
             "layer": 3, "stackHeightMax": "tall", "connectedFloors": "F"}}}}})",
         false, 1, 2, true},
        {"numbers out of range",
         R"({"buildings": {"B": {"displayIndex": 1e300, "floors": {"F": {"levelIndex": -1e300,
             "stackGap": "1e999", "stackHeightMax": "-1e999"}, "G": {"levelIndex": 99999999999999999999}}}}})",
         false, 1, 2, false},
    };
    for (const auto& c : cases) {
        TempDir bundle;
        std::filesystem::create_directories(bundle.file("resources"));
        bundle.write("resources/qx_venue_layout.json", c.layout);
        const auto venue = ZQRParametersFiles::loadVenueLayout(ZQRBundleManifest(bundle.file(""), 0));
        ASSERT_TRUE(venue) << c.what;
        EXPECT_EQ(venue->isGlobalModeAvailable(), c.global) << c.what;
        EXPECT_EQ(venue->getMBuildings().size(), c.buildings) << c.what;
        size_t floors = 0;
        for (const auto& building : venue->getMBuildings()) {
            floors += building->getMFloors().size();
            for (const auto& floor : building->getMFloors()) {
                // Covers the rows where layer is a number and connectedFloors a text instead of a
                // list: both are dropped, not converted.
                EXPECT_FALSE(floor->getMLayer()) << c.what;
                EXPECT_TRUE(floor->getMConnectedFloors().empty()) << c.what;
                // The texts "1e999" and "-1e999" go beyond the range of a double. Since heights
                // build on one another, an infinity taken over from one floor would spread to its
                // neighbours.
                EXPECT_TRUE(std::isfinite(floor->getMStackHeight())) << c.what;
            }
        }
        EXPECT_EQ(floors, c.floors) << c.what;
        // A venue layer alone is enough for a default scene, and so is a floor whose level has the
        // wrong type. Without a layer, floors at the extreme levels of the last row give none, so
        // callers must expect null.
        EXPECT_EQ(venue->getDefaultSceneContext() != nullptr, c.defaultScene) << c.what;
    }
}

TEST(ParametersLoader, EntersLoadParametersWithTheReadyBundleAndAnnouncesWhatItRead)
{
    platform::VirtualClock clock;
    TempDir noLayout;
    std::filesystem::create_directories(noLayout.file("resources"));
    const struct
    {
        const char* what;
        std::shared_ptr<ZQRBundleManifest> manifest;
        const char* announced;
    } cases[] = {
        {"the sample bundle", std::make_shared<ZQRBundleManifest>(testDataPath("params/bundle"), 0),
         "ParametersLoaded"},
        {"a bundle without layout", std::make_shared<ZQRBundleManifest>(noLayout.file(""), 0),
         "Error:Error loading either qx_venue_layout.json or qx_localized.json"},
        {"no ready bundle", nullptr, "Error:Error loading either qx_venue_layout.json or qx_localized.json"},
    };
    for (const auto& c : cases) {
        ZQRMapView view(ZQRMapView::WithoutLoad{});
        const nlohmann::json element = {{"id", "parametersLoader"},
                                        {"handles", {{{"signal", "BundleReady"}}, {{"signal", "State"}}}}};
        // The registry creates by class name and hands back a general component. The cast gives
        // null if the type is not the expected one, which the assertion below catches before the
        // loader is used.
        const auto loader = std::dynamic_pointer_cast<ZQRParametersLoader>(
            ZQRComponentRegistry::shared().create("ZQRParametersLoader", &view, element));
        ASSERT_TRUE(loader) << c.what;
        Strings heard;
        std::shared_ptr<const ZQRSignal> loaded;
        // The address of heard is the key for removing the observers, and the view is the sender,
        // which narrows them to this view's notifications. Errors are recorded with their message,
        // so one list can check both outcomes.
        for (const char* name : {"ParametersLoaded", "Error"})
            platform::NotificationCenter::defaultCenter().addObserver(
                &heard, name, static_cast<const void*>(&view), [&](const platform::Notification& n) {
                    const auto signal = ZQRSignal::getSignal(n.mUserInfo);
                    const auto* error = dynamic_cast<const ZQRErrorSignal*>(signal.get());
                    heard.push_back(error ? "Error:" + error->getMessage() : n.mName);
                    loaded = signal;
                });
        // Without a manifest no signal is posted, so the loader enters its state without a bundle
        // and has to report the same error as for a missing layout.
        if (c.manifest)
            ZQRNotificationCenter::postSyncNotificationWithSignal(
                std::make_shared<ZQRBundleReadySignal>(c.manifest, nullptr, "bundle"), &view);
        // Other states do nothing; loadParameters reads.
        ZQRNotificationCenter::postSyncNotificationWithSignal(std::make_shared<ZQRStateSignal>(0, 1), &view);
        // Drains work queued on the main loop before the silence is checked; otherwise a late
        // announcement would slip past this check and be counted after the next signal.
        platform::RunLoop::main().runUntilIdle();
        EXPECT_TRUE(heard.empty()) << c.what;
        ZQRNotificationCenter::postSyncNotificationWithSignal(std::make_shared<ZQRStateSignal>(1, 2), &view);
        platform::RunLoop::main().runUntilIdle();
        EXPECT_EQ(heard, Strings{c.announced}) << c.what;
        // The cast succeeds for the sample bundle alone, as the other rows end with an error
        // signal. The pointers are compared, so the signal must carry the loader's own objects and
        // not copies.
        if (const auto* parameters = dynamic_cast<const ZQRParametersLoadedSignal*>(loaded.get())) {
            EXPECT_EQ(parameters->getMAppParams(), loader->getMAppParams());
            EXPECT_EQ(parameters->getMAppParams()->getMExploreParams()->getMPitch(), -30.0);
            EXPECT_EQ(parameters->getMVenueLayout(), loader->getMVenueLayout());
            EXPECT_EQ(parameters->getMVenueLayout()->getMBuildings().size(), 3u);
        }
        // The callback refers to heard and loaded, which end with this pass of the loop, so it
        // must be removed here. Keep the checks between registration and removal non-fatal: a
        // failed ASSERT would return early and leave the callback behind.
        platform::NotificationCenter::defaultCenter().removeObserver(&heard);
    }
}
