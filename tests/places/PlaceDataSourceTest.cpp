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
#include "sdk/placedata/ZQRPlaceDataAddedSignal.h"
#include "sdk/placedata/ZQRPlaceDataSource.h"
#include "sdk/placedata/ZQRPlaceDataUpdatedSignal.h"
#include "sdk/places/ZQRCategoryDao.h"
#include "sdk/places/ZQRPlaceDao.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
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

// Makes the folders above the file first, since opening a stream does not create them. The stream
// is a temporary, so the file is written out and closed by the end of the statement, before a load
// can read it.
void writeJson(const std::string& path, const json& value)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << value.dump();
}

// The language here is the key inside the file and is independent of the folder the file is put
// in. One case below relies on that by writing "en" texts into the default folder.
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
        // The order counts, because the tests compare the store's full list of ids with this one
        // element by element. Only "ground.1" and "main" get a POI from the module, which leaves
        // "ground.3" as a place of the map without one.
        mModule.mPlaceIDs = {"ground.1", "ground.2", "ground.3", "ground", "main"};
        mModule.mPOIs["ground.1"] = QxMapModule::QxPOIDescriptor{"layer-ground", {}, 0.0, 0.0, {}};
        mModule.mPOIs["main"] = QxMapModule::QxPOIDescriptor{"site", {}, 0.0, 0.0, {}};
        // The floor "first" is named here and not in the module, so a POI found for it has to come
        // from this layout. The fixture keeps the layout alive itself, since the parameters signal
        // gets just a weak pointer to it.
        mVenueLayout = std::make_shared<ZQRVenueLayout>(
            json{{"buildings",
                  {{"main", {{"displayIndex", 0}, {"floors", {{"first", {{"layer", "layer-first"}}}}}}}}}},
            json::object());
        platform::setPreferredLanguages({"fr-CH"});
    }
    // The preferred languages and the notification centre are shared by the whole process. The
    // observers hold a pointer to this fixture, so they have to go before it does.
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
        // The machine has just the two steps the tests need: ParametersLoaded leads to
        // loadPlaceData, and PlaceDataLoaded leads on to selectDataset. Ending in selectDataset
        // therefore shows that the source has finished its part.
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
        // A test may call load several times. Each call makes a new machine with a new source, so
        // nothing is carried over from the stores of the load before. The caller has to remove the
        // old observers first, as load adds its own again.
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
                                                                      // The host's texts are captured by value because the
                                                                      // observer stays registered after load has returned.
                                                                      // They are given one by one, in order, while the
                                                                      // source is waiting in loadPlaceData.
                                                                      for (const std::string& data : hostData)
                                                                          source().updatePlaceData(data);
                                                                  });
        mMachine->start();

        auto manifest = std::make_shared<ZQRBundleManifest>(mDir.file("bundle"), 0);
        manifest->setMResourcePath(resources);
        auto mapLoaded = std::make_shared<ZQRMapLoadedSignal>(nullptr);
        mapLoaded->setMQxMapModule(&mModule);
        // The signals are queued in this order and delivered once the run loop runs.
        // ParametersLoaded comes last because it moves the machine into loadPlaceData, and by then
        // the source has been given the bundle and the map module.
        for (std::shared_ptr<const ZQRSignal> signal :
             {std::shared_ptr<const ZQRSignal>(
                  std::make_shared<ZQRBundleReadySignal>(manifest, nullptr, "bundle")),
              std::shared_ptr<const ZQRSignal>(mapLoaded),
              std::shared_ptr<const ZQRSignal>(std::make_shared<ZQRParametersLoadedSignal>(
                  nullptr, std::weak_ptr<ZQRVenueLayout>(mVenueLayout)))})
            ZQRNotificationCenter::postAsyncNotificationWithSignal(signal, &mView);
        // Running until idle also covers what the first signals set off: the ready signal, the
        // host's data, the mediator's reply and the loaded signal.
        platform::RunLoop::main().runUntilIdle();
        ASSERT_EQ(mMachine->getCurrentState(), ZQRStateClass::eSelectDataset);
        ASSERT_NE(mLoaded, nullptr);
    }

    // Looked up at each call because load replaces the machine, so a reference should not be kept
    // across two loads. It may be used only after load or, as in the observer, once the machine
    // has been made. A component of another class would throw here.
    ZQRPlaceDataSource& source()
    {
        return dynamic_cast<ZQRPlaceDataSource&>(*mMachine->getComponent("placeDataSource"));
    }

    platform::VirtualClock mClock;
    TempDir mDir;
    FakeMapModule mModule;
    std::shared_ptr<ZQRVenueLayout> mVenueLayout;
    // The view is the object the signals are posted on and the observers listen to. It is declared
    // before the machine, as is the map module, because the machine is built on the view's address
    // and must be destroyed first.
    ZQRMapView mView{ZQRMapView::WithoutLoad{}};
    std::unique_ptr<ZQRStateMachine> mMachine;
    std::shared_ptr<const ZQRPlaceDataLoadedSignal> mLoaded;
};

// Texts are laid over one another key by key. "ground.1" takes its name from French, keeps the
// default icon "bread" and has the categories of both, with "food" once. "ground.2" keeps its
// default name and description and gets its icon from the host.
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
    // This text must not turn up: "ground.2" is expected to stay "Books" and not become "Bücher".
    writeJson(resources + "/de/qx_localized.json",
              texts("de", {{"ground.2", {{"name", "Bücher"}}}}, json::object()));
    // The first two texts are good ones. The bundle has no category "shops", so finding it in the
    // store below shows that the host's second text was taken in.
    load(resources,
         {R"({"places": {"ground.2": {"icon": "book"}}})", R"({"categories": {"shops": {"name": "Shops"}}})",
          // Not place data: neither key, not an object, not JSON, a key that would replace all the rest.
          R"({"place": {"ground.3": {"name": "Ignored"}}})", "[]",
          "{\"places\":", R"({"places": "none", "categories": {"shops": {"name": "Ignored"}}})"});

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
        // Two ids give no place for different reasons: "ground.3" has an icon but no name, and
        // "elsewhere.9" has a name but is not among the map's ids. The expected name is read below
        // only where there is a place.
        ASSERT_EQ(place != nullptr, c.name.has_value());
        if (!place)
            continue;
        EXPECT_EQ(place->getName(), *c.name);
        EXPECT_EQ(place->getIcon(), c.icon);
        // The comparison is between optionals, so a place whose texts have no categories must
        // answer with none at all, not with an empty list.
        EXPECT_EQ(place->getCategories(), c.categories);
        EXPECT_EQ(place->getHtmlDescription(), c.description);
    }
    // The active ids are those that became places. The full list stays the map's own, including
    // "ground.3", "ground" and "main", which have no texts to make a place of.
    EXPECT_EQ(places.getActiveIDs(), (Strings{"ground.1", "ground.2"}));
    EXPECT_EQ(places.getAllIDs(), mModule.mPlaceIDs);

    ZQRCategoryDao& categories = *mLoaded->getMCategoryDao();
    // The entry "odd" is a plain text where an object is needed, so it makes no category and does
    // not disturb "food" beside it. "food" itself is merged like a place: the French name over the
    // default icon.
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

// Loading must reach its end even if no texts can be had, or the machine would stay in
// loadPlaceData. The result is then the map's ids with no places and no categories.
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
             // The JSON breaks off after the first key, so the file is there but cannot be parsed.
             std::filesystem::create_directories(folder + "/default");
             std::ofstream(folder + "/default/qx_localized.json") << "{\"locale\": ";
         }},
        {"no default locale", mDir.file("other"),
         [](const std::string& folder) {
             // The file is valid and in the right folder but holds "en" where "default" is looked
             // for, so its name for "ground.1" is not used.
             writeJson(folder + "/default/qx_localized.json", texts("en", {{"ground.1", {{"name", "X"}}}}, {}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.resources)
            c.write(*c.resources);
        // Clearing the last signal keeps the check at the end of load from passing on the signal
        // of the row before. The observers are removed so that they do not pile up with each row.
        mLoaded.reset();
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        load(c.resources);
        EXPECT_EQ(mLoaded->getMPlaceDao()->get("ground.1"), nullptr);
        EXPECT_TRUE(mLoaded->getMPlaceDao()->getActiveIDs().empty());
        EXPECT_EQ(mLoaded->getMPlaceDao()->getAllIDs(), mModule.mPlaceIDs);
        EXPECT_TRUE(mLoaded->getMCategoryDao()->getAllIDs().empty());
    }
}

// Ids are keys, never key paths: dots, an at sign and empty segments keep their data.
TEST_F(PlaceDataSourceTest, IdsWithKeyPathCharactersKeepTheirData)
{
    // Read as a path, "hall.@count" would ask for something inside "hall", and "a..b" has nothing
    // between its dots. "café.1" adds a letter outside ASCII. The list also replaces the map's
    // ids, since an id unknown to the map would make no place.
    const Strings ids = {"ground.1", "hall.@count", "@sum.x", "a..b", "café.1"};
    mModule.mPlaceIDs = ids;
    json places = json::object();
    // The category's id has a dot as well, so the category store is put to the same test as the
    // places.
    for (const std::string& id : ids)
        places[id] = {{"name", "Name of " + id}, {"categories", {"food.hot"}}};
    const std::string resources = mDir.file("resources");
    writeJson(resources + "/default/qx_localized.json",
              texts("default", places, {{"food.hot", {{"name", "Hot food"}}}}));
    load(resources);
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        const std::shared_ptr<ZQRPlace> place = mLoaded->getMPlaceDao()->get(id);
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->getName(), "Name of " + id);
    }
    ASSERT_NE(mLoaded->getMCategoryDao()->get("food.hot"), nullptr);
    EXPECT_EQ(mLoaded->getMCategoryDao()->get("food.hot")->getName(), "Hot food");
}

TEST_F(PlaceDataSourceTest, SetPlaceDataMergesOverThePlaceAndBuildsBeforeItReplaces)
{
    // With this POI "ground.2" can be given data later although the bundle has none for it.
    // "ground.3" stays without a POI and serves as the refused case.
    mModule.mPOIs["ground.2"] = QxMapModule::QxPOIDescriptor{"layer-ground", {}, 0.0, 0.0, {}};
    const std::string resources = mDir.file("resources");
    writeJson(
        resources + "/default/qx_localized.json",
        texts(
            "default",
            {{"ground.1",
              {{"name", "Bakery"}, {"icon", "bread"}, {"description", "<p>Fresh</p>"}, {"categories", {"food"}}}}},
            json::object()));

    // Every row starts from the bundle's "ground.1" with the name "Bakery", the icon "bread", a
    // description and the category "food". An icon alone replaces just the icon, while ["shops",
    // "food"] adds "shops" and does not repeat "food".
    const struct
    {
        const char* what;
        const char* id;
        std::string data;
        bool done;
        const char* signal;              // "" for none
        // An empty name and none are different results: after empty data the place is still there
        // with an empty name, whereas none means that the store has no place for the id.
        std::optional<std::string> name; // the place afterwards; none: no place
        const char* icon;
        const char* description;
        Strings categories;
    } cases[] = {
        {"no data empties the texts, keeps the categories",
         "ground.1",
         "",
         true,
         "PlaceDataUpdated",
         "",
         "",
         "",
         {"food"}},
        {"an icon only",
         "ground.1",
         R"({"icon": "cake"})",
         true,
         "PlaceDataUpdated",
         "Bakery",
         "cake",
         "<p>Fresh</p>",
         {"food"}},
        {"categories are united",
         "ground.1",
         R"({"name": "Bäckerei", "categories": ["shops", "food"]})",
         true,
         "PlaceDataUpdated",
         "Bäckerei",
         "bread",
         "<p>Fresh</p>",
         {"food", "shops"}},
        {"a place of the map without data",
         "ground.2",
         R"({"name": "Books"})",
         true,
         "PlaceDataAdded",
         "Books",
         "",
         "",
         {}},
        // Refused, nothing changes.
        {"an unknown id", "nowhere", R"({"name": "X"})", false, "", std::nullopt, "", "", {}},
        {"a place of the map without a POI", "ground.3", R"({"name": "X"})", false, "", std::nullopt, "", "", {}},
        {"merged data without a name", "ground.2", R"({"icon": "book"})", false, "", std::nullopt, "", "", {}},
        {"a name that is not a text keeps the old place",
         "ground.1",
         R"({"name": 3})",
         false,
         "",
         "Bakery",
         "bread",
         "<p>Fresh</p>",
         {"food"}},
        {"data that is not an object", "ground.1", "[1]", false, "", "Bakery", "bread", "<p>Fresh</p>", {"food"}},
        {"data that is not JSON",
         "ground.1",
         "{\"name\":",
         false,
         "",
         "Bakery",
         "bread",
         "<p>Fresh</p>",
         {"food"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mLoaded.reset();
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        // Loading afresh keeps the rows apart. Otherwise the first row, which empties the texts of
        // "ground.1", would leave the second without the name "Bakery" that it expects to find.
        load(resources);
        // The list lives for one row and the observers below refer to it, so they have to be
        // removed before the run loop runs for the next row. They are added after load and so hear
        // only what the call under test sets off.
        std::vector<std::pair<std::string, std::shared_ptr<ZQRPlace>>> heard;
        for (const char* name : {"PlaceDataUpdated", "PlaceDataAdded"})
            platform::NotificationCenter::defaultCenter().addObserver(
                this, name, static_cast<const void*>(&mView), [&heard, name](const platform::Notification& n) {
                    const auto signal = ZQRSignal::getSignal(n.mUserInfo);
                    if (auto updated = std::dynamic_pointer_cast<const ZQRPlaceDataUpdatedSignal>(signal))
                        heard.emplace_back(name, updated->getMPlace());
                    if (auto added = std::dynamic_pointer_cast<const ZQRPlaceDataAddedSignal>(signal))
                        heard.emplace_back(name, added->getMPlace());
                });

        // The call answers at once, but its signal is queued. Nothing may have been heard until
        // the run loop has run, so a listener is not called while the host is still inside
        // setPlaceID.
        EXPECT_EQ(source().setPlaceID(c.id, c.data), c.done);
        EXPECT_TRUE(heard.empty()) << "posted within the call";
        platform::RunLoop::main().runUntilIdle();

        const std::shared_ptr<ZQRPlace> place = source().getPlace(c.id);
        // In the refused rows this shows that a failed call leaves things as they were: "ground.1"
        // still has its old place after a name of 3, and "ground.2" still has none after data
        // without a name.
        ASSERT_EQ(place != nullptr, c.name.has_value());
        if (*c.signal) {
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0].first, c.signal);
            // This compares pointers: the signal must carry the very place that the source now
            // hands out, not an equal copy or the one it replaced.
            EXPECT_EQ(heard[0].second, place);
        } else {
            EXPECT_TRUE(heard.empty());
        }
        if (!place)
            continue;
        EXPECT_EQ(place->getName(), *c.name);
        EXPECT_EQ(place->getIcon(), c.icon);
        EXPECT_EQ(place->getHtmlDescription(), c.description);
        // Here no categories and an empty list count as the same, unlike in the merging test
        // above, because the table gives a plain list.
        EXPECT_EQ(place->getCategories().value_or(Strings()), c.categories);
    }
}
