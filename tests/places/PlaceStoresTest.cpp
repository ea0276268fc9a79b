// The place, category and POI stores: the null ones before place data is loaded, the core ones over the map
// module, and the floors' POIs made from their buildings'.
#include "support/FakeMapModule.h"

#include "framework/ZQRCategory.h"
#include "framework/ZQRPlace.h"
#include "framework/ZQRPlaceDynamic.h"
#include "framework/ZQRPlaceOrientation.h"
#include "framework/ZQRPlaceOrientationFixed.h"
#include "map/QxPOIDescriptor.h"
#include "sdk/placedata/ZQRCategoryDaoCore.h"
#include "sdk/placedata/ZQRCategoryDaoNull.h"
#include "sdk/placedata/ZQRPlaceDaoCore.h"
#include "sdk/placedata/ZQRPlaceDaoNull.h"
#include "sdk/placedata/ZQRPoiDaoCore.h"
#include "sdk/placedata/ZQRPoiDaoFloorDecorator.h"
#include "sdk/placedata/ZQRPoiDaoNull.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRVenueLayout.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using Strings = std::vector<std::string>;

// Builds a descriptor whose outline is just two opposite corners, one unit away from the centre on
// both axes: poi("main-0", 10, 20, 45) gets (9, 19) and (11, 21). The tests below count these two
// positions to see that the outline came through.
QxMapModule::QxPOIDescriptor poi(const std::string& layer, double x, double y, double heading)
{
    QxMapModule::QxPOIDescriptor descriptor;
    descriptor.mLayerName = layer;
    descriptor.mCenter = QxEngine::QxPosition(x, y, 0.0);
    descriptor.mHeading = heading;
    descriptor.mBoundingPositions = {QxEngine::QxPosition(x - 1, y - 1, 0.0),
                                     QxEngine::QxPosition(x + 1, y + 1, 0.0)};
    return descriptor;
}

// Makes an ordinary place with only an id and a name, leaving categories absent rather than empty.
// The place store keeps this kind apart from ZQRPlaceDynamic, so a test that needs a run-time
// place has to use runTimePlace instead.
std::shared_ptr<ZQRPlace> place(const std::string& id, const std::string& name)
{
    return std::make_shared<ZQRPlace>(id, name, "", std::nullopt, "");
}

} // namespace

// Adding to a null store is accepted without effect, so a caller can add and look up before place
// data exists and simply gets null or an empty list back.
TEST(PlaceStores, TheNullStoresAnswerNothingAndDropWhatTheyAreGiven)
{
    ZQRPlaceDaoNull places;
    places.add(place("a.1", "Shop"));
    EXPECT_EQ(places.get("a.1"), nullptr);
    EXPECT_FALSE(places.contains("a.1"));
    EXPECT_TRUE(places.getActiveIDs().empty());
    EXPECT_TRUE(places.getAllIDs().empty());

    ZQRCategoryDaoNull categories;
    categories.add(std::make_shared<ZQRCategory>("food", "Food", ""));
    EXPECT_EQ(categories.get("food"), nullptr);
    EXPECT_TRUE(categories.getAllIDs().empty());

    ZQRPoiDaoNull pois;
    EXPECT_EQ(pois.get("a.1"), nullptr);
}

// The store answers from two sources. The id list taken from the map decides contains and
// getAllIDs, while the places handed to add decide get and getActiveIDs. For ordinary places
// neither source changes the other.
TEST(PlaceStores, ThePlaceStoreKnowsTheMapsPlacesAndKeepsDataForSome)
{
    FakeMapModule module;
    module.mPlaceIDs = {"b.2", "a.1", "main"};
    // The store is given the module's address, so the module is declared first and destroyed last.
    ZQRPlaceDaoCore store(&module);
    // The map's order, read when the store is made: ids added to the map later are not seen.
    module.mPlaceIDs.push_back("c.3");
    EXPECT_EQ(store.getAllIDs(), (Strings{"b.2", "a.1", "main"}));
    EXPECT_TRUE(store.contains("a.1"));
    EXPECT_FALSE(store.contains("c.3"));
    EXPECT_TRUE(store.getActiveIDs().empty()) << "no place has data yet";

    store.add(place("a.1", "Old"));
    store.add(place("a.1", "New"));
    store.add(place("b.2", "Other"));
    ASSERT_NE(store.get("a.1"), nullptr);
    EXPECT_EQ(store.get("a.1")->getName(), "New");
    // Adding a.1 twice leaves one entry, and active ids do not follow the map's order: the map
    // lists b.2 before a.1.
    EXPECT_EQ(store.getActiveIDs(), (Strings{"a.1", "b.2"}));

    // Data for an id the map does not list is kept, but the id is no place of the map.
    store.add(place("elsewhere", "Nowhere"));
    EXPECT_NE(store.get("elsewhere"), nullptr);
    EXPECT_FALSE(store.contains("elsewhere"));

    store.remove("a.1");
    // Removing an id that has no data is allowed and changes nothing.
    store.remove("unknown");
    EXPECT_EQ(store.get("a.1"), nullptr);
    EXPECT_TRUE(store.contains("a.1")) << "removing data leaves the map's place";
    EXPECT_EQ(store.getAllIDs(), (Strings{"b.2", "a.1", "main"}));

    // A null module stands for a map with no places, so both questions still get an answer.
    ZQRPlaceDaoCore withoutMap(nullptr);
    EXPECT_TRUE(withoutMap.getAllIDs().empty());
    EXPECT_FALSE(withoutMap.contains("a.1"));
}

namespace {

// The mode numbers 1, 2 and 3 differ on purpose of the checks below: they come back from the
// anchor, altitude and display getters in that order, so swapped arguments would show. The result
// is null when the id is empty or the data gives no name.
std::shared_ptr<ZQRPlaceDynamic> runTimePlace(const std::string& id, const std::string& data)
{
    return ZQRPlaceDynamic::initWithId(
        id, "file:///icons/pin.png", data, ZQRPosition(46.5, 6.6, 2.0), ZQRPlaceSize(1.5f, 30.0f), 1, 2, 3,
        ZQRPlaceOrientation::placeOrientationFixedWithHeading(45.0f), ZQRPlaceVisibilityRamp());
}

} // namespace

// Run-time places sit in a table of their own. For them contains says yes even if the map does not
// list the id, which is not so for ordinary places with an unlisted id.
TEST(PlaceStores, RunTimePlacesLiveBesideTheMapsPlaces)
{
    // Made like a map place from its data: no name, no place.
    EXPECT_EQ(runTimePlace("pin", R"({"icon": "x"})"), nullptr);
    EXPECT_EQ(runTimePlace("pin", "not json"), nullptr);
    // A name alone is not enough: an empty id is refused too.
    EXPECT_EQ(runTimePlace("", R"({"name": "Pin"})"), nullptr);
    const auto pin = runTimePlace("pin", R"({"name": "Pin", "categories": ["food"]})");
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->getName(), "Pin");
    EXPECT_EQ(pin->getCategories(), std::optional<Strings>(Strings{"food"}));
    EXPECT_EQ(pin->getImageURL(), "file:///icons/pin.png");
    EXPECT_DOUBLE_EQ(pin->getPosition().getAltitude(), 2.0);
    EXPECT_FLOAT_EQ(pin->getSize().getConstantSizeDistance(), 30.0f);
    EXPECT_EQ(pin->getAnchorMode(), 1);
    EXPECT_EQ(pin->getAltitudeMode(), 2);
    EXPECT_EQ(pin->getDisplayMode(), 3);
    // The getter hands out the general orientation type, so the heading can be read only after a
    // cast to the fixed kind. The assertion below stops the test before a null pointer would be
    // used.
    const auto fixed = std::dynamic_pointer_cast<const ZQRPlaceOrientationFixed>(pin->getOrientation());
    ASSERT_NE(fixed, nullptr);
    EXPECT_FLOAT_EQ(fixed->getHeading(), 45.0f);

    FakeMapModule module;
    module.mPlaceIDs = {"b.2", "a.1"};
    ZQRPlaceDaoCore store(&module);
    store.add(pin);
    // This id is also on the map's list, which sets up the duplicate entries checked next.
    store.add(runTimePlace("a.1", R"({"name": "Run-time a.1"})"));
    EXPECT_TRUE(store.contains("pin"));
    EXPECT_EQ(store.get("pin"), pin);
    // The run-time ids are appended to the map's ids without dropping duplicates: b.2 and a.1 from
    // the map, then a.1 and pin from the run-time table. A caller that needs distinct ids must
    // filter them itself.
    EXPECT_EQ(store.getAllIDs(), (Strings{"b.2", "a.1", "a.1", "pin"}));
    EXPECT_EQ(store.getActiveIDs(), (Strings{"a.1", "pin"}));

    // An ordinary place of the same id comes first.
    store.add(place("a.1", "Map a.1"));
    EXPECT_EQ(store.get("a.1")->getName(), "Map a.1");
    // Ordinary places with data are listed before run-time ones. Since a.1 now has an entry in
    // both tables, it appears twice.
    EXPECT_EQ(store.getActiveIDs(), (Strings{"a.1", "a.1", "pin"}));

    // Removing takes the id from both tables; the map's ids stay.
    store.remove("a.1");
    store.remove("pin");
    EXPECT_EQ(store.get("a.1"), nullptr);
    // Only the run-time table knew pin, so removing it there makes the id unknown, whereas a.1
    // stays on the map's list.
    EXPECT_FALSE(store.contains("pin"));
    EXPECT_EQ(store.getAllIDs(), (Strings{"b.2", "a.1"}));
    EXPECT_TRUE(store.getActiveIDs().empty());

    // Without a map the store knows only run-time places.
    ZQRPlaceDaoCore withoutMap(nullptr);
    // The same object can sit in several stores, because they share it through a shared pointer.
    withoutMap.add(pin);
    EXPECT_TRUE(withoutMap.contains("pin"));
    EXPECT_EQ(withoutMap.getAllIDs(), (Strings{"pin"}));
}

TEST(PlaceStores, TheCategoryStoreKeepsOneCategoryPerId)
{
    ZQRCategoryDaoCore store;
    store.add(std::make_shared<ZQRCategory>("food", "Food", "cup"));
    // A second category with the same id replaces the first as a whole, so name and icon both
    // change.
    store.add(std::make_shared<ZQRCategory>("food", "Eat", "fork"));
    store.add(std::make_shared<ZQRCategory>("fashion", "Fashion", ""));
    // A null category is ignored; the id list below still holds just the two real ones.
    store.add(nullptr);
    ASSERT_NE(store.get("food"), nullptr);
    EXPECT_EQ(store.get("food")->getName(), "Eat");
    EXPECT_EQ(store.get("food")->getIcon(), "fork");
    // Ids come back in alphabetical order, not in the order of adding: food was added first.
    EXPECT_EQ(store.getAllIDs(), (Strings{"fashion", "food"}));
    store.remove("food");
    EXPECT_EQ(store.get("food"), nullptr);
    EXPECT_EQ(store.getAllIDs(), (Strings{"fashion"}));
}

// A POI that was found is kept and handed out again, and the fake's mPOIAsks counter shows when
// the module was really asked.
TEST(PoiStores, TheCoreReadsEachKnownPoiOnceAndAsksAgainAfterAMiss)
{
    FakeMapModule module;
    module.mPOIs["a.1"] = poi("main-0", 10.0, 20.0, 45.0);
    ZQRPoiDaoCore store(&module);

    const std::shared_ptr<ZQRPoi> first = store.get("a.1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getLayerName(), "main-0");
    EXPECT_DOUBLE_EQ(first->getCenter().mXOrLongitude, 10.0);
    EXPECT_DOUBLE_EQ(first->getHeading(), 45.0);
    EXPECT_EQ(first->getBoundingPositions().size(), 2u);
    // The same pointer and a count of one together show that the second get did not reach the
    // module.
    EXPECT_EQ(store.get("a.1"), first);
    EXPECT_EQ(module.mPOIAsks["a.1"], 1);

    // A place the map learns of later is found: misses are not kept.
    EXPECT_EQ(store.get("b.2"), nullptr);
    EXPECT_EQ(store.get("b.2"), nullptr);
    EXPECT_EQ(module.mPOIAsks["b.2"], 2);
    module.mPOIs["b.2"] = poi("main-1", 0.0, 0.0, 0.0);
    EXPECT_NE(store.get("b.2"), nullptr);

    store.remove("a.1");
    // The old POI is still held by first, so its address cannot be reused and a different pointer
    // proves that a new object was made.
    EXPECT_NE(store.get("a.1"), first) << "a removed POI is read again";
    EXPECT_EQ(module.mPOIAsks["a.1"], 2);

    EXPECT_EQ(ZQRPoiDaoCore(nullptr).get("a.1"), nullptr);
}

// A lookup goes to the wrapped store first. If that knows nothing, the id is searched among the
// venue's floors, and the POI of the floor's building is copied with the floor's layer put in.
TEST(PoiStores, AFloorAnswersItsBuildingsPoiOnTheFloorsLayer)
{
    // The JSON library turns a brace list into an object when its entries are pairs starting with
    // a string, which is what makes these nested braces buildings and floors. The gaps are
    // deliberate: main-2 has no layer, and the annex building gets no POI in the fake below.
    const json layout = {
        {"buildings",
         {{"main",
           {{"displayIndex", 0},
            {"floors",
             {{"main-0", {{"layer", "layer-0"}, {"levelIndex", 0}}},
              {"main-1", {{"layer", "layer-1"}, {"levelIndex", 1}}},
              {"main-2", {{"levelIndex", 2}}}}}}},
          {"annex", {{"displayIndex", 1}, {"floors", {{"annex-0", {{"layer", "annex-layer"}}}}}}}}}};
    auto venueLayout = std::make_shared<ZQRVenueLayout>(layout, json::object());
    auto module = std::make_shared<FakeMapModule>();
    module->mPOIs["main"] = poi("site", 5.0, 6.0, 30.0);
    // An id that is both a place of the map and a floor.
    module->mPOIs["main-1"] = poi("layer-1", 7.0, 8.0, 0.0);
    ZQRPoiDaoFloorDecorator store(std::make_shared<ZQRPoiDaoCore>(module.get()), venueLayout);

    const std::shared_ptr<ZQRPoi> floor = store.get("main-0");
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->getLayerName(), "layer-0");
    EXPECT_DOUBLE_EQ(floor->getCenter().mXOrLongitude, 5.0);
    EXPECT_DOUBLE_EQ(floor->getCenter().mYOrLatitude, 6.0);
    EXPECT_DOUBLE_EQ(floor->getHeading(), 30.0);
    EXPECT_EQ(floor->getBoundingPositions().size(), 2u);
    EXPECT_EQ(store.get("main-0"), floor) << "made once";
    EXPECT_EQ(store.get("main")->getLayerName(), "site") << "the building's own POI is not changed";

    // The value 7 comes from main-1's own entry; a POI derived from the building would give 5.
    EXPECT_DOUBLE_EQ(store.get("main-1")->getCenter().mXOrLongitude, 7.0) << "the map's place wins";
    EXPECT_EQ(store.get("main-2")->getLayerName(), "site") << "a floor without a layer keeps the building's";

    const struct
    {
        const char* id;
        const char* why;
    } none[] = {{"annex-0", "a building the map does not know"}, {"nowhere", "neither a place nor a floor"}};
    for (const auto& c : none)
        EXPECT_EQ(store.get(c.id), nullptr) << c.why;

    // Removing drops the derived floor POI, so the next get has to build it again from the
    // building and the layout.
    store.remove("main-0");
    const std::shared_ptr<ZQRPoi> again = store.get("main-0");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, floor) << "removed, then made anew";

    // This gives up the test's reference to the layout, and the last check shows that the store
    // does not keep it alive. A floor already made, such as main-2, is still answered; one that
    // has to be made anew is not.
    venueLayout.reset();
    EXPECT_NE(store.get("main-2"), nullptr) << "a floor's POI made before stays";
    store.remove("main-0");
    EXPECT_EQ(store.get("main-0"), nullptr) << "without the venue no floor is found";
}
