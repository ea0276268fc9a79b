// The place data of the sample venue, loaded through the public map view: the bundle's place and category
// texts in the stores that the place-data-loaded signal hands out, the host's data given in its turn, and the
// map view's place queries answered from them.
#include "support/EglDevice.h"
#include "support/SampleVenueMap.h"

#include "camera/ZQRSceneContext.h"
#include "framework/ZQRCategory.h"
#include "framework/ZQRLifeCycleListener.h"
#include "framework/ZQRPlace.h"
#include "framework/ZQRPlaceFilter.h"
#include "framework/ZQRPosition.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/text/Localization.h"
#include "routes/ZQRRouteResult.h"
#include "sdk/placedata/ZQRPlaceDataSource.h"
#include "sdk/places/ZQRCategoryDao.h"
#include "sdk/places/ZQRPlaceDao.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRPoiDao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using Strings = std::vector<std::string>;

// The sample map with the place-data-loaded signal it posts.
class SamplePlaceData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_EGL_DEVICE();
        platform::NotificationCenter::defaultCenter().addObserver(
            this, "PlaceDataLoaded", static_cast<const void*>(&mMap.view()),
            [this](const platform::Notification& n) {
                if (auto signal = std::dynamic_pointer_cast<const ZQRPlaceDataLoadedSignal>(
                        ZQRSignal::getSignal(n.mUserInfo)))
                    mLoaded = signal;
            });
    }
    void TearDown() override { platform::NotificationCenter::defaultCenter().removeObserver(this); }

    SampleVenueMap mMap;
    std::shared_ptr<const ZQRPlaceDataLoadedSignal> mLoaded;
};

namespace {

// Whether the position lies within the box around the positions, in latitude and longitude.
bool isWithin(const ZQRPosition& position, const std::vector<ZQRPosition>& outline)
{
    if (outline.empty())
        return false;
    const auto [south, north] =
        std::minmax_element(outline.begin(), outline.end(),
                            [](const auto& a, const auto& b) { return a.getLatitude() < b.getLatitude(); });
    const auto [west, east] =
        std::minmax_element(outline.begin(), outline.end(),
                            [](const auto& a, const auto& b) { return a.getLongitude() < b.getLongitude(); });
    return position.getLatitude() >= south->getLatitude() && position.getLatitude() <= north->getLatitude() &&
           position.getLongitude() >= west->getLongitude() && position.getLongitude() <= east->getLongitude();
}

} // namespace

TEST_F(SamplePlaceData, TheBundlesShopsAndCategoriesAreInTheAnnouncedStores)
{
    ASSERT_TRUE(mMap.load());
    ASSERT_NE(mLoaded, nullptr);
    const auto source = mMap.component<ZQRPlaceDataSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(mLoaded->getMPlaceDao(), source->getMPlaceDao());
    const ZQRPlaceDao& places = *mLoaded->getMPlaceDao();
    const ZQRCategoryDao& categories = *mLoaded->getMCategoryDao();

    const struct
    {
        const char* id;
        const char* name;
        const char* icon;
        Strings categories;
    } shops[] = {
        {"main-0.6", "Cafe du Lac", "cafe", {"cafe"}},
        // A category that the builder has no symbol for has no icon.
        {"main-0.1", "Stairs West", "", {"stairs"}},
        // Unnamed in the description: no name (its category and icon say what it is).
        {"main-0.14", "", "toilets", {"toilets"}},
        {"main-0.11", "Cash Point", "atm", {"atm"}},
    };
    for (const auto& shop : shops) {
        SCOPED_TRACE(shop.id);
        const std::shared_ptr<ZQRPlace> place = places.get(shop.id);
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->getName(), shop.name);
        EXPECT_EQ(place->getIcon(), shop.icon);
        EXPECT_EQ(place->getCategories(), std::optional<Strings>(shop.categories));
        EXPECT_TRUE(places.contains(shop.id));
    }
    const std::shared_ptr<ZQRCategory> cash = categories.get("atm");
    ASSERT_NE(cash, nullptr);
    EXPECT_EQ(cash->getName(), "Cash machine");
    EXPECT_EQ(cash->getIcon(), "atm");
    EXPECT_EQ(categories.getAllIDs().size(), 26u);

    // Every place of the map is listed; only the rooms and areas have place data, the buildings and floors
    // (also places of the map) none.
    const Strings all = places.getAllIDs();
    for (const char* id : {"main-0.6", "annex-1.1", "main", "main-0", "site"})
        EXPECT_NE(std::find(all.begin(), all.end(), id), all.end()) << id;
    const Strings active = places.getActiveIDs();
    EXPECT_GE(active.size(), 50u);
    for (const std::string& id : active)
        EXPECT_NE(id.find('.'), std::string::npos) << id;
    EXPECT_EQ(places.get("main-0"), nullptr);
}

TEST_F(SamplePlaceData, TheMapViewAnswersPlaceQueriesFromTheStores)
{
    ASSERT_TRUE(mMap.load());
    ASSERT_NE(mLoaded, nullptr);
    ZQRMapView& view = mMap.view();

    EXPECT_EQ(view.queryAllPlaceIDs(), mLoaded->getMPlaceDao()->getAllIDs());
    EXPECT_EQ(view.queryAllCategoryIDs(), mLoaded->getMCategoryDao()->getAllIDs());
    EXPECT_EQ(view.getPlace("main-0.6"), mLoaded->getMPlaceDao()->get("main-0.6"));
    EXPECT_EQ(view.getCategory("cafe"), mLoaded->getMCategoryDao()->get("cafe"));
    EXPECT_EQ(view.getPlace("nowhere"), nullptr);
    EXPECT_EQ(view.getCategory("nowhere"), nullptr);
    EXPECT_EQ(view.getPlacePosition("nowhere"), nullptr);
    EXPECT_TRUE(view.getPlaceBoundingPositions("nowhere").empty());

    // A place lies on its floor, inside its outline; so does a floor, a place of the map too.
    const struct
    {
        const char* id;
        const char* building;
        const char* floor;
    } cases[] = {
        {"main-0.6", "main", "main-0"},
        {"main-2.1", "main", "main-2"},
        {"annex-1.1", "annex", "annex-1"},
        {"main-1", "main", "main-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const std::shared_ptr<ZQRPosition> position = view.getPlacePosition(c.id);
        ASSERT_NE(position, nullptr);
        ASSERT_NE(position->getScene(), nullptr);
        EXPECT_EQ(position->getScene()->getBuildingID(), std::optional<std::string>(c.building));
        EXPECT_EQ(position->getScene()->getFloorID(), std::optional<std::string>(c.floor));
        EXPECT_NEAR(position->getLatitude(), 46.5191, 0.01);
        EXPECT_NEAR(position->getLongitude(), 6.6323, 0.01);
        const std::vector<ZQRPosition> outline = view.getPlaceBoundingPositions(c.id);
        EXPECT_GE(outline.size(), 3u);
        EXPECT_TRUE(isWithin(*position, outline));
        for (const ZQRPosition& corner : outline)
            EXPECT_TRUE(corner.getScene() && corner.getScene()->isEqual(position->getScene().get()));
    }
}

TEST_F(SamplePlaceData, TheHostsDataGivenInItsTurnGoesOverTheBundles)
{
    auto listener = std::make_shared<ZQRLifeCycleListener>();
    listener->mMapReadyForPlaceUpdate = [](ZQRMapView& map) {
        map.updatePlaceData(R"({"places": {"main-0.6": {"name": "Lakeside", "categories": ["bar"]},
                                           "main-0.7": {"icon": "chip"},
                                           "main-2": {"name": "Top floor"},
                                           "main-1": {"icon": "no-name"},
                                           "elsewhere.1": {"name": "Not on the map"}},
                                "categories": {"vip": {"name": "VIP", "icon": "star"}, "cafe": {"name": "Coffee"}}})");
        // Not place data: neither "places" nor "categories", or not JSON at all.
        map.updatePlaceData(R"({"place": {"main-0.3": {"name": "Ignored"}}})");
        map.updatePlaceData("{\"places\": ");
    };
    mMap.view().setLifeCycleListener(listener);
    ASSERT_TRUE(mMap.load());
    ZQRMapView& view = mMap.view();

    const struct
    {
        const char* id;
        std::optional<std::string> name; // none: no place
        const char* icon;
        Strings categories;
    } cases[] = {
        // The host's values win key by key; category lists are united.
        {"main-0.6", "Lakeside", "cafe", {"cafe", "bar"}},
        {"main-0.7", "Pixel Store", "chip", {"electronics"}},
        {"main-0.3", "Fresh Market", "supermarket", {"supermarket"}},
        // A floor is a place of the map: with a name it gets place data, without one none.
        {"main-2", "Top floor", "", {}},
        {"main-1", std::nullopt, "", {}},
        {"elsewhere.1", std::nullopt, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const std::shared_ptr<ZQRPlace> place = view.getPlace(c.id);
        ASSERT_EQ(place != nullptr, c.name.has_value());
        if (!place)
            continue;
        EXPECT_EQ(place->getName(), *c.name);
        EXPECT_EQ(place->getIcon(), c.icon);
        EXPECT_EQ(place->getCategories().value_or(Strings()), c.categories);
    }
    ASSERT_NE(view.getCategory("vip"), nullptr);
    EXPECT_EQ(view.getCategory("vip")->getIcon(), "star");
    EXPECT_EQ(view.getCategory("cafe")->getName(), "Coffee");
    EXPECT_EQ(view.getCategory("cafe")->getIcon(), "cafe");

    // Once place data is loaded, raw data changes nothing for the loaded map.
    view.updatePlaceData(R"({"places": {"main-0.6": {"name": "Too late"}}, "categories": {}})");
    mMap.advance(0.1);
    EXPECT_EQ(view.getPlace("main-0.6")->getName(), "Lakeside");
}

// Places ranked by route length over the venue's routing graph, through the map view's place interface.
TEST_F(SamplePlaceData, PlaceQueriesRankPlacesByRouteLength)
{
    ASSERT_TRUE(mMap.load());
    ZQRMapView& view = mMap.view();
    const ZQRPoiDao& pois = *mLoaded->getMPoiDao();
    const std::string target = "main-0.6";
    const std::string layer = pois.get(target)->getLayerName();

    // The places found, with their lengths; none when no answer came.
    const auto query = [&](ZQRPlaceFilter filter) {
        std::optional<std::vector<std::pair<std::string, double>>> found;
        auto callback = std::make_shared<ZQRPlaceFilterCallback>();
        callback->mPlaceFilterDidFinish = [&found](
                                              ZQRMapView&, const std::shared_ptr<const ZQRPlaceFilter>&,
                                              const std::vector<std::shared_ptr<const ZQRRouteResult>>& results) {
            found.emplace();
            for (const auto& result : results)
                found->emplace_back(std::get<std::string>(result->getDestinations().at(0)), result->getLength());
        };
        view.queryPlacesWithFilter(std::make_shared<const ZQRPlaceFilter>(std::move(filter)), callback);
        EXPECT_FALSE(found.has_value()) << "answered within the call";
        for (int turn = 0; turn < 200 && !found; ++turn)
            mMap.advance(0.02);
        return found.value_or(std::vector<std::pair<std::string, double>>{});
    };
    const auto ids = [](const std::vector<std::pair<std::string, double>>& found) {
        Strings list;
        for (const auto& [id, length] : found)
            list.push_back(id);
        return list;
    };

    // Without a target nothing is found, whatever the other conditions.
    ZQRPlaceFilter noTarget;
    noTarget.setRestrictToTargetLayer(false);
    EXPECT_TRUE(query(noTarget).empty());

    const auto sameFloor = query(ZQRPlaceFilter(target));
    ASSERT_GE(sameFloor.size(), 3u);
    for (std::size_t i = 0; i < sameFloor.size(); ++i) {
        SCOPED_TRACE(sameFloor[i].first);
        EXPECT_EQ(pois.get(sameFloor[i].first)->getLayerName(), layer);
        EXPECT_NE(view.getPlace(sameFloor[i].first), nullptr);
        if (i > 0) {
            EXPECT_LE(sameFloor[i - 1].second, sameFloor[i].second);
        }
    }

    // The radius is strict: a place exactly at it is not found.
    ZQRPlaceFilter withinRadius(target);
    const double radius = sameFloor[2].second;
    ASSERT_LT(sameFloor[1].second, radius);
    withinRadius.setRadius(radius);
    Strings nearer;
    for (const auto& [id, length] : sameFloor)
        if (length < radius)
            nearer.push_back(id);
    EXPECT_EQ(ids(query(withinRadius)), nearer);

    // Every floor: places of other floors too, still by increasing length.
    ZQRPlaceFilter everyFloor(target);
    everyFloor.setRestrictToTargetLayer(false);
    const auto all = query(everyFloor);
    EXPECT_GT(all.size(), sameFloor.size());
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const auto& found) {
        return pois.get(found.first) && pois.get(found.first)->getLayerName() != layer;
    }));
    EXPECT_TRUE(
        std::is_sorted(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.second < b.second; }));

    // From a position, on the layer of its floor; only among the given places.
    const std::shared_ptr<ZQRPosition> position = view.getPlacePosition(target);
    ASSERT_NE(position, nullptr);
    ZQRPlaceFilter fromPosition(*position);
    fromPosition.setRestrictToPlaceIDs({sameFloor.back().first, "main-2.1", sameFloor.front().first});
    EXPECT_EQ(ids(query(fromPosition)), (Strings{sameFloor.front().first, sameFloor.back().first}));
}

// A user who reads French: the bundle's French place texts go over its own key by key, category lists united;
// a place the French texts leave without a name has no place data.
TEST_F(SamplePlaceData, ThePreferredLanguagesPlaceTextsGoOverTheBundlesOwn)
{
    platform::setPreferredLanguages({"fr-CH"});
    const bool loaded = mMap.load();
    platform::setPreferredLanguages({});
    ASSERT_TRUE(loaded);
    ZQRMapView& view = mMap.view();
    const std::shared_ptr<ZQRPlace> cafe = view.getPlace("main-0.6");
    ASSERT_NE(cafe, nullptr);
    EXPECT_EQ(cafe->getName(), "Café du Lac");
    EXPECT_EQ(cafe->getIcon(), "cafe");
    EXPECT_EQ(cafe->getCategories(), std::optional<Strings>(Strings{"cafe", "bar"}));
    EXPECT_EQ(view.getPlace("main-b1"), nullptr);
    const Strings all = view.queryAllPlaceIDs();
    EXPECT_NE(std::find(all.begin(), all.end(), "main-b1"), all.end());
    ASSERT_NE(view.getCategory("cafe"), nullptr);
    EXPECT_EQ(view.getCategory("cafe")->getName(), "Café");
    EXPECT_EQ(view.getCategory("cafe")->getIcon(), "cafe");
    EXPECT_EQ(view.getCategory("bar")->getName(), "Bar à vins");
    // Places the French texts do not name keep the bundle's own.
    EXPECT_EQ(view.getPlace("main-0.11")->getName(), "Cash Point");
}
