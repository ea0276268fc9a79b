// Places and categories made from their data: what missing or mistyped values become, and when two places
// are the same; a place's outline as the closed rings that containment tests read.
#include "framework/ZQRCategory.h"
#include "framework/ZQRPlace.h"
#include "framework/ZQRPlaceFilter.h"
#include "framework/ZQRPlaceOrientationFacing.h"
#include "framework/ZQRPlaceOrientationFixed.h"
#include "framework/ZQRPlaceOrientationFlat.h"
#include "framework/ZQRPlaceSize.h"
#include "framework/ZQRPlaceVisibilityRamp.h"
#include "sdk/placedata/ZQRPlaceData.h"
#include "sdk/placedata/ZQRPlaceDataAddedSignal.h"
#include "sdk/placedata/ZQRPlaceDataPositionSignal.h"
#include "sdk/placedata/ZQRPlaceDataRemovedSignal.h"
#include "sdk/placedata/ZQRPlaceDataUpdatedSignal.h"
#include "sdk/places/ZQRPoi.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>

namespace {

using nlohmann::json;

// An empty object is valid data and yields a place, but a null id or a JSON null yields none.
// json() is that null value, which is not the same as json::object().
TEST(PlaceValues, PlacesFromTheirDataTakeWhatIsThereAndEmptyTextsForTheRest)
{
    const std::string id = "shop-1";
    EXPECT_EQ(ZQRPlaceData::placeWithIDAndData(nullptr, json::object()), nullptr);
    EXPECT_EQ(ZQRPlaceData::placeWithIDAndData(&id, json()), nullptr);

    // A map place may lack a name, unlike a place from ZQRPlaceDynamic::initWithId, which is
    // refused without one.
    const auto bare = ZQRPlaceData::placeWithIDAndData(&id, json::object());
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getName(), "");
    EXPECT_EQ(bare->getIcon(), "");
    EXPECT_EQ(bare->getHtmlDescription(), "");
    // Absent categories stay an empty optional instead of becoming an empty list, so the two can
    // still be told apart here, even though equality treats them alike.
    EXPECT_FALSE(bare->getCategories().has_value());
    EXPECT_EQ(bare->description(), "Place id: shop-1");

    // A value of the wrong type counts as missing and does not spoil the rest: the number 3 as a
    // name becomes an empty text, and the single text "food" is not taken as a list of one
    // category.
    const auto mistyped = ZQRPlaceData::placeWithIDAndData(
        &id, json{{"name", 3}, {"icon", json::array()}, {"description", nullptr}, {"categories", "food"}});
    ASSERT_NE(mistyped, nullptr);
    EXPECT_EQ(mistyped->getName(), "");
    EXPECT_EQ(mistyped->getIcon(), "");
    EXPECT_FALSE(mistyped->getCategories().has_value());

    // The inner braces around food and drink become a JSON array, because their entries are plain
    // texts and not pairs.
    const auto full = ZQRPlaceData::placeWithIDAndData(&id, json{{"name", "Café"},
                                                                 {"icon", "cup"},
                                                                 {"description", "<b>Open</b>"},
                                                                 {"categories", {"food", "drink"}}});
    EXPECT_EQ(full->getName(), "Café");
    EXPECT_EQ(full->getIcon(), "cup");
    EXPECT_EQ(full->getHtmlDescription(), "<b>Open</b>");
    EXPECT_EQ(full->getCategories(), (std::vector<std::string>{"food", "drink"}));

    // Categories follow the same rules as places: a missing icon becomes an empty text, and a null
    // id gives no category.
    const auto category = ZQRPlaceData::categoryWithIDAndData(&id, json{{"name", "Food"}});
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->getName(), "Food");
    EXPECT_EQ(category->getIcon(), "");
    EXPECT_EQ(ZQRPlaceData::categoryWithIDAndData(nullptr, json::object()), nullptr);
}

// Categories are compared as a sequence, so x, y and y, x make two different places although they
// name the same set.
TEST(PlaceValues, PlacesAreEqualByEveryFieldWithCategoriesInOrder)
{
    const ZQRPlace place("a", "Name", "icon", std::vector<std::string>{"x", "y"}, "text");
    struct Case
    {
        const char* mWhat;
        ZQRPlace mOther;
        bool mEqual;
    };
    // Rows after the first differ from the reference place in a single field, so a failing row
    // points at the comparison that is at fault.
    const Case cases[] = {
        {"same fields", ZQRPlace("a", "Name", "icon", std::vector<std::string>{"x", "y"}, "text"), true},
        {"categories reordered", ZQRPlace("a", "Name", "icon", std::vector<std::string>{"y", "x"}, "text"), false},
        {"other id", ZQRPlace("b", "Name", "icon", std::vector<std::string>{"x", "y"}, "text"), false},
        {"other description", ZQRPlace("a", "Name", "icon", std::vector<std::string>{"x", "y"}, "other"), false},
        {"no categories", ZQRPlace("a", "Name", "icon", std::nullopt, "text"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(place.isEqualToPlace(c.mOther), c.mEqual) << c.mWhat;
    // No categories and an empty list count the same.
    EXPECT_TRUE(ZQRPlace("a", "", "", std::nullopt, "")
                    .isEqualToPlace(ZQRPlace("a", "", "", std::vector<std::string>{}, "")));
    // The pointer form accepts null and answers false, so callers need not check first.
    EXPECT_FALSE(place.isEqual(nullptr));
    EXPECT_TRUE(place.isEqual(&place));
}

TEST(PlaceValues, DisplayValuesDefaultToTheEnginesPointDefaults)
{
    EXPECT_EQ(ZQRPlaceSize(2.5f).getScale(), 2.5f);
    // With the distance left out it is 0, not some built-in distance. The values used here are
    // exact in binary, so plain equality works for the floats.
    EXPECT_EQ(ZQRPlaceSize(2.5f).getConstantSizeDistance(), 0.0f);
    EXPECT_EQ(ZQRPlaceSize(2.5f, 40.0f).getConstantSizeDistance(), 40.0f);

    // The four limits run from near to far: a place begins to show at 2, is full from 5 to 3000,
    // and is gone at 5000.
    const ZQRPlaceVisibilityRamp ramp;
    EXPECT_EQ(ramp.getStartVisible(), 2.0);
    EXPECT_EQ(ramp.getFullyVisible(), 5.0);
    EXPECT_EQ(ramp.getStartInvisible(), 3000.0);
    EXPECT_EQ(ramp.getFullyInvisible(), 5000.0);
    // Four different numbers make a mix-up in the constructor's argument order visible.
    const ZQRPlaceVisibilityRamp given(1.0, 2.0, 3.0, 4.0);
    EXPECT_EQ(given.getStartVisible(), 1.0);
    EXPECT_EQ(given.getFullyVisible(), 2.0);
    EXPECT_EQ(given.getStartInvisible(), 3.0);
    EXPECT_EQ(given.getFullyInvisible(), 4.0);

    // Each factory makes its own kind; a fixed heading is the one field that changes.
    const std::shared_ptr<ZQRPlaceOrientation> facing = ZQRPlaceOrientation::placeOrientationFacing();
    const std::shared_ptr<ZQRPlaceOrientation> flat = ZQRPlaceOrientation::placeOrientationFlat();
    // This factory returns the concrete type, so the heading can be read and changed without a
    // cast. The other two results are held as the general type, and their kind has to be found by
    // dynamic_cast.
    const std::shared_ptr<ZQRPlaceOrientationFixed> fixed =
        ZQRPlaceOrientation::placeOrientationFixedWithHeading(90.0f);
    EXPECT_NE(dynamic_cast<const ZQRPlaceOrientationFacing*>(facing.get()), nullptr);
    EXPECT_EQ(dynamic_cast<const ZQRPlaceOrientationFlat*>(facing.get()), nullptr);
    EXPECT_NE(dynamic_cast<const ZQRPlaceOrientationFlat*>(flat.get()), nullptr);
    // The first object is still held by facing, so an equal address could only mean that the
    // factory handed out a shared instance.
    EXPECT_NE(ZQRPlaceOrientation::placeOrientationFacing(), facing) << "a new object each time";
    EXPECT_EQ(fixed->getHeading(), 90.0f);
    // Headings are stored as given and not wrapped into a 0 to 360 range: -45 stays -45 and does
    // not become 315.
    fixed->setHeading(-45.0f);
    EXPECT_EQ(fixed->getHeading(), -45.0f);
}

// The name is read through the base class, as a receiver that knows only ZQRSignal would do it,
// and the names lack the ZQR prefix and the Signal ending of their classes.
TEST(PlaceValues, PlaceDataSignalsTravelUnderTheirShortNamesWithTheirPlace)
{
    const auto place = std::make_shared<ZQRPlace>("a.1", "Shop", "", std::nullopt, "");
    const ZQRPlaceDataAddedSignal added(place);
    const ZQRPlaceDataRemovedSignal removed(place);
    const ZQRPlaceDataUpdatedSignal updated(place);
    const ZQRPlaceDataPositionSignal moved(place, ZQRPosition(46.5, 6.6, 2.0));
    const struct
    {
        // A reference keeps the whole derived signal reachable through the base type. It stays
        // valid because the signals are local variables that outlive this table.
        const ZQRSignal& signal;
        const char* shortName;
    } cases[] = {{added, "PlaceDataAdded"},
                 {removed, "PlaceDataRemoved"},
                 {updated, "PlaceDataUpdated"},
                 {moved, "PlaceDataPosition"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.signal.getName(), c.shortName);
    // Comparing pointers shows that a signal carries the very place it was given, not an equal
    // copy.
    EXPECT_EQ(added.getMPlace(), place);
    EXPECT_EQ(removed.getMPlace(), place);
    EXPECT_EQ(updated.getMPlace(), place);
    EXPECT_EQ(moved.getMPlace(), place);
    // Latitude is the first constructor argument, so 46.5 has to come back here and not 6.6.
    EXPECT_EQ(moved.getMPosition().getLatitude(), 46.5);
}

// The map module gives an outline as one ring without its first point repeated; containment reads only
// closed rings. Each ring is closed once, a closed one stays, and a trailing pair of points is no ring.
TEST(PlaceValues, AnOutlineBecomesClosedRings)
{
    using Points = std::vector<std::pair<double, double>>;
    // In the row "closed, then open" the fourth point repeats (0, 0) and ends the first ring; (5,
    // 5) then starts a second one, which runs out of points and gets (5, 5) appended. In "met
    // again too early" the second point equals the first but cannot end a ring yet, so scanning
    // goes on and the ring is closed after (1, 1).
    const struct
    {
        const char* what;
        Points outline;
        Points expected;
    } cases[] = {
        {"open", {{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 0}}},
        {"closed", {{0, 0}, {1, 0}, {1, 1}, {0, 0}}, {{0, 0}, {1, 0}, {1, 1}, {0, 0}}},
        {"closed, then open",
         {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {5, 5}, {6, 5}, {6, 6}},
         {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {5, 5}, {6, 5}, {6, 6}, {5, 5}}},
        {"a first point met again too early", {{0, 0}, {0, 0}, {1, 1}}, {{0, 0}, {0, 0}, {1, 1}, {0, 0}}},
        {"two points", {{0, 0}, {1, 0}}, {{0, 0}, {1, 0}}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the outline is filled in, since the rings are computed from the bounding positions
        // alone.
        QxMapModule::QxPOIDescriptor descriptor;
        for (const auto& [x, y] : c.outline)
            descriptor.mBoundingPositions.emplace_back(x, y, 0.0);
        // All rings come back in one flat list, where a ring's end is marked only by its first
        // point being repeated. The expected lists are therefore flat as well, and heights are
        // left out of the comparison.
        Points rings;
        for (const QxEngine::QxPosition& point : ZQRPoi(descriptor).getBoundingRings())
            rings.emplace_back(point.mXOrLongitude, point.mYOrLatitude);
        EXPECT_EQ(rings, c.expected);
    }
}

} // namespace

// Two filters are equal when target, radius, candidate ids and layer flag all agree. The rows
// change one of these at a time against an otherwise equal filter.
TEST(PlaceValues, PlaceFiltersCompareTargetsRadiiCandidatesAndTheLayerFlag)
{
    // A new filter has no target, no distance limit and no candidate list, but it does restrict
    // the search to the target's layer.
    const ZQRPlaceFilter fresh;
    EXPECT_FALSE(fresh.getTarget().has_value());
    // std::isinf also accepts negative infinity, so the sign is checked separately.
    EXPECT_TRUE(std::isinf(fresh.getRadius()) && fresh.getRadius() > 0.0);
    EXPECT_TRUE(fresh.getRestrictToPlaceIDs().empty());
    EXPECT_TRUE(fresh.getRestrictToTargetLayer());
    EXPECT_FALSE(fresh.isEqual(nullptr));
    EXPECT_TRUE(fresh.isEqual(&fresh));

    const ZQRPosition here(46.5, 6.6, 2.0);
    // The filter is taken by value, so the change touches a copy that is then returned. This lets
    // a table row describe a modified filter in one expression.
    const auto changed = [](ZQRPlaceFilter filter, const std::function<void(ZQRPlaceFilter&)>& change) {
        change(filter);
        return filter;
    };
    // Position targets are compared with a tolerance: latitudes 46.5 and 46.5000005 count as the
    // same, while 46.51 is another place. A place target never equals a position target in these
    // rows, whatever spot the place is at.
    const struct
    {
        const char* what;
        ZQRPlaceFilter a;
        ZQRPlaceFilter b;
        bool equal;
    } cases[] = {
        {"two fresh filters", ZQRPlaceFilter(), ZQRPlaceFilter(), true},
        {"a place target and none", ZQRPlaceFilter("main-0.6"), ZQRPlaceFilter(), false},
        {"the same place", ZQRPlaceFilter("main-0.6"), ZQRPlaceFilter("main-0.6"), true},
        {"other places", ZQRPlaceFilter("main-0.6"), ZQRPlaceFilter("main-0.7"), false},
        {"a place and a position", ZQRPlaceFilter("main-0.6"), ZQRPlaceFilter(here), false},
        {"positions within the tolerance", ZQRPlaceFilter(here), ZQRPlaceFilter(ZQRPosition(46.5000005, 6.6, 2.0)),
         true},
        {"positions apart", ZQRPlaceFilter(here), ZQRPlaceFilter(ZQRPosition(46.51, 6.6, 2.0)), false},
        {"radii", changed(ZQRPlaceFilter(), [](ZQRPlaceFilter& f) { f.setRadius(10.0); }), ZQRPlaceFilter(),
         false},
        {"candidates in another order",
         changed(ZQRPlaceFilter(),
                 [](ZQRPlaceFilter& f) {
                     f.setRestrictToPlaceIDs({"a", "b"});
                 }),
         changed(ZQRPlaceFilter(),
                 [](ZQRPlaceFilter& f) {
                     // The same two ids in reverse order make a different filter, so candidates
                     // are compared as a list and not as a set.
                     f.setRestrictToPlaceIDs({"b", "a"});
                 }),
         false},
        {"the same candidates",
         changed(ZQRPlaceFilter(),
                 [](ZQRPlaceFilter& f) {
                     f.setRestrictToPlaceIDs({"a", "b"});
                 }),
         changed(ZQRPlaceFilter(),
                 [](ZQRPlaceFilter& f) {
                     f.setRestrictToPlaceIDs({"a", "b"});
                 }),
         true},
        {"the layer flag", changed(ZQRPlaceFilter(), [](ZQRPlaceFilter& f) { f.setRestrictToTargetLayer(false); }),
         ZQRPlaceFilter(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a.isEqualToPlaceFilter(c.b), c.equal);
        // The pointer form is asked with the two filters swapped, so a comparison that works in
        // only one direction would fail here.
        EXPECT_EQ(c.b.isEqual(&c.a), c.equal);
    }
}
