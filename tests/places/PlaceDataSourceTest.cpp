// The place data source over a small bundle folder and a map module that knows a few places: which texts it
// reads, how the bundle's default texts, the preferred language's and the host's combine, what makes no
// place, and which stores it hands out when.
#include "support/FakeMapModule.h"
#include "support/TempDir.h"

#include "framework/ZQRCategory.h"
#include "framework/ZQRMapView.h"
#include "framework/ZQRPlace.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/text/Localization.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateClass.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/places/ZQRCategoryDao.h"
#include "sdk/places/ZQRPlaceDao.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRPlaceDataSource.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRPoiDao.h"
#include "sdk/places/ZQRVenueLayout.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using nlohmann::json;
using Strings = std::vector<std::string>;

namespace {

void writeJson(const std::string& path, const json& value)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << value.dump();
}

json texts(const std::string& language, const json& places, const json& categories)
{
    return {{"locale", {{language, {{"places", places}, {"categories", categories}}}}}};
}

} // namespace

// A state machine of the place data source and the life-cycle mediator, from loading the parameters to
// selecting the dataset, fed the signals of a map load by hand.
class PlaceDataSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mModule.mPlaceIDs = {"ground.1", "ground.2", "ground.3", "ground", "main"};
        mModule.mPOIs["ground.1"] = QxMapModule::QxPOIDescriptor{"layer-ground", {}, 0.0, 0.0, {}};
        mModule.mPOIs["main"] = QxMapModule::QxPOIDescriptor{"site", {}, 0.0, 0.0, {}};
        mVenueLayout = std::make_shared<ZQRVenueLayout>(
            json{{"buildings",
                  {{"main", {{"displayIndex", 0}, {"floors", {{"first", {{"layer", "layer-first"}}}}}}}}}},
            json::object());
        platform::setPreferredLanguages({"fr-CH"});
    }
    void TearDown() override
    {
        platform::setPreferredLanguages({});
        platform::NotificationCenter::defaultCenter().removeObserver(this);
    }

    // Runs a map load up to the end of loadPlaceData, the host giving `hostData` in its turn. `resources`:
    // the bundle's resource folder; none for a bundle without one.
    void load(std::optional<std::string> resources, const Strings& hostData = {})
    {
        const json handles = json::array({{{"signal", "BundleReady"}},
                                          {{"signal", "MapLoaded"}},
                                          {{"signal", "ParametersLoaded"}},
                                          {{"signal", "State"}},
                                          {{"signal", "MapReadyForPlaceUpdateReply"}}});
        const json description = {
            {"machine",
             {{"initialState", "loadParameters"},
              {"transitions",
               {{"loadParameters", {{{"signal", "ParametersLoaded"}, {"newState", "loadPlaceData"}}}},
                {"loadPlaceData", {{{"signal", "PlaceDataLoaded"}, {"newState", "selectDataset"}}}}}}}},
            {"components",
             {{{"class", "ZQRPlaceDataSource"}, {"id", "placeDataSource"}, {"handles", handles}},
              {{"class", "ZQRLifeCycleListenerMediator"},
               {"id", "lifeCycleListenerMediator"},
               {"handles", {{{"signal", "MapReadyForPlaceUpdate"}}}}}}}};
        mMachine = std::make_unique<ZQRStateMachine>(&mView, description);
        platform::NotificationCenter::defaultCenter().addObserver(
            this, "PlaceDataLoaded", static_cast<const void*>(&mView), [this](const platform::Notification& n) {
                mLoaded =
                    std::dynamic_pointer_cast<const ZQRPlaceDataLoadedSignal>(ZQRSignal::getSignal(n.mUserInfo));
            });
        // The host answers the ready signal before the mediator's reply is delivered.
        platform::NotificationCenter::defaultCenter().addObserver(this, "MapReadyForPlaceUpdate",
                                                                  static_cast<const void*>(&mView),
                                                                  [this, hostData](const platform::Notification&) {
                                                                      for (const std::string& data : hostData)
                                                                          source().updatePlaceData(data);
                                                                  });
        mMachine->start();

        auto manifest = std::make_shared<ZQRBundleManifest>(mDir.file("bundle"), 0);
        manifest->setMResourcePath(resources);
        auto mapLoaded = std::make_shared<ZQRMapLoadedSignal>(nullptr);
        mapLoaded->setMQxMapModule(&mModule);
        for (std::shared_ptr<const ZQRSignal> signal :
             {std::shared_ptr<const ZQRSignal>(
                  std::make_shared<ZQRBundleReadySignal>(manifest, nullptr, "bundle")),
              std::shared_ptr<const ZQRSignal>(mapLoaded),
              std::shared_ptr<const ZQRSignal>(std::make_shared<ZQRParametersLoadedSignal>(
                  nullptr, std::weak_ptr<ZQRVenueLayout>(mVenueLayout)))})
            ZQRNotificationCenter::postAsyncNotificationWithSignal(signal, &mView);
        platform::RunLoop::main().runUntilIdle();
        ASSERT_EQ(mMachine->getCurrentState(), ZQRStateClass::eSelectDataset);
        ASSERT_NE(mLoaded, nullptr);
    }

    ZQRPlaceDataSource& source()
    {
        return dynamic_cast<ZQRPlaceDataSource&>(*mMachine->getComponent("placeDataSource"));
    }

    platform::VirtualClock mClock;
    TempDir mDir;
    FakeMapModule mModule;
    std::shared_ptr<ZQRVenueLayout> mVenueLayout;
    ZQRMapView mView{ZQRMapView::WithoutLoad{}};
    std::unique_ptr<ZQRStateMachine> mMachine;
    std::shared_ptr<const ZQRPlaceDataLoadedSignal> mLoaded;
};

TEST_F(PlaceDataSourceTest, TheDefaultTextsThenThePreferredLanguagesThenTheHostsKeyByKey)
{
    const std::string resources = mDir.file("resources");
    writeJson(resources + "/default/qx_localized.json",
              texts("default",
                    {{"ground.1", {{"name", "Bakery"}, {"icon", "bread"}, {"categories", {"food"}}}},
                     {"ground.2", {{"name", "Books"}, {"description", "<p>Read</p>"}}},
                     {"ground.3", {{"icon", "nameless"}}},
                     {"elsewhere.9", {{"name", "Not on the map"}}}},
                    {{"food", {{"name", "Food"}, {"icon", "fork"}}}, {"odd", "not an object"}}));
    // The preferred language is the folder that fits the user's "fr-CH" best; "de" does not.
    writeJson(resources + "/fr/qx_localized.json",
              texts("fr", {{"ground.1", {{"name", "Boulangerie"}, {"categories", {"shops", "food"}}}}},
                    {{"food", {{"name", "Cuisine"}}}}));
    writeJson(resources + "/de/qx_localized.json",
              texts("de", {{"ground.2", {{"name", "Bücher"}}}}, json::object()));
    load(resources, {R"({"places": {"ground.2": {"icon": "book"}}, "categories": {"shops": {"name": "Shops"}}})",
                     // Not place data: one key missing, not an object, not JSON.
                     R"({"places": {"ground.3": {"name": "Ignored"}}})", "[]", "{\"places\":"});

    const struct
    {
        const char* id;
        std::optional<std::string> name; // none: no place
        const char* icon;
        std::optional<Strings> categories;
        const char* description;
    } cases[] = {
        {"ground.1", "Boulangerie", "bread", Strings{"food", "shops"}, ""},
        {"ground.2", "Books", "book", std::nullopt, "<p>Read</p>"},
        {"ground.3", std::nullopt, "", std::nullopt, ""},
        {"elsewhere.9", std::nullopt, "", std::nullopt, ""},
    };
    ZQRPlaceDao& places = *mLoaded->getMPlaceDao();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const std::shared_ptr<ZQRPlace> place = places.get(c.id);
        ASSERT_EQ(place != nullptr, c.name.has_value());
        if (!place)
            continue;
        EXPECT_EQ(place->getName(), *c.name);
        EXPECT_EQ(place->getIcon(), c.icon);
        EXPECT_EQ(place->getCategories(), c.categories);
        EXPECT_EQ(place->getHtmlDescription(), c.description);
    }
    EXPECT_EQ(places.getActiveIDs(), (Strings{"ground.1", "ground.2"}));
    EXPECT_EQ(places.getAllIDs(), mModule.mPlaceIDs);

    ZQRCategoryDao& categories = *mLoaded->getMCategoryDao();
    EXPECT_EQ(categories.getAllIDs(), (Strings{"food", "shops"}));
    EXPECT_EQ(categories.get("food")->getName(), "Cuisine");
    EXPECT_EQ(categories.get("food")->getIcon(), "fork");

    // The stores handed out are the source's, with the map's POIs and the floors' from their buildings'.
    EXPECT_EQ(mLoaded->getMPlaceDao(), source().getMPlaceDao());
    ASSERT_NE(mLoaded->getMPoiDao()->get("ground.1"), nullptr);
    EXPECT_EQ(mLoaded->getMPoiDao()->get("ground.1")->getLayerName(), "layer-ground");
    ASSERT_NE(mLoaded->getMPoiDao()->get("first"), nullptr);
    EXPECT_EQ(mLoaded->getMPoiDao()->get("first")->getLayerName(), "layer-first");

    // Raw data given after loading changes nothing for the loaded map.
    source().updatePlaceData(R"({"places": {"ground.3": {"name": "Late"}}, "categories": {}})");
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(places.get("ground.3"), nullptr);
}

TEST_F(PlaceDataSourceTest, ABundleWithoutTextsStillEndsLoadingWithTheMapsPlaces)
{
    const struct
    {
        const char* what;
        std::optional<std::string> resources;
        std::function<void(const std::string&)> write;
    } cases[] = {
        {"no resource folder", std::nullopt, [](const std::string&) {}},
        {"no texts file", mDir.file("empty"), [](const std::string&) {}},
        {"unreadable texts", mDir.file("broken"),
         [](const std::string& folder) {
             std::filesystem::create_directories(folder + "/default");
             std::ofstream(folder + "/default/qx_localized.json") << "{\"locale\": ";
         }},
        {"no default locale", mDir.file("other"),
         [](const std::string& folder) {
             writeJson(folder + "/default/qx_localized.json", texts("en", {{"ground.1", {{"name", "X"}}}}, {}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.resources)
            c.write(*c.resources);
        mLoaded.reset();
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        load(c.resources);
        EXPECT_EQ(mLoaded->getMPlaceDao()->get("ground.1"), nullptr);
        EXPECT_TRUE(mLoaded->getMPlaceDao()->getActiveIDs().empty());
        EXPECT_EQ(mLoaded->getMPlaceDao()->getAllIDs(), mModule.mPlaceIDs);
        EXPECT_TRUE(mLoaded->getMCategoryDao()->getAllIDs().empty());
    }
}
