// What the layer and building managers decide for an explore, without an engine: the target records, and
// the configurations over a small venue of two buildings (a basement, floors connected across buildings,
// a global layer, a floor without a layer).
#include "camera/ZQRSceneContext.h"
#include "foundation/QxPositionToolbox.h"
#include "sdk/camera/ZQRExploreSignal.h"
#include "sdk/floors/ZQRBuildingManager.h"
#include "sdk/floors/ZQRLayerConfig.h"
#include "sdk/floors/ZQRLayerManager.h"
#include "sdk/floors/ZQRSpatialConfig.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/positions/ZQRPositionUtils.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>

namespace {

using nlohmann::json;

// Runs the record constructor on two JSON objects: an empty one for the defaults, then one with
// each key set. The position is assembled from the separate "lon", "lat" and "alt" keys. It
// carries no reference system in either case, so the data alone doesn't say what the numbers are
// measured in.
TEST(FloorConfigurations, RecordsFromDataTakeTheirKeysAndDefaultToHiddenAtTheOrigin)
{
    const ZQRLayerConfig bare(json::object());
    EXPECT_FALSE(bare.getMVisible());
    EXPECT_FALSE(bare.getMAnimated());
    EXPECT_FALSE(bare.getMId().has_value());
    EXPECT_FALSE(bare.getMHostedVisible());
    EXPECT_EQ(bare.getMLodFactor(), 0.0);
    const QxEngine::QxPosition origin = bare.getMPosition();
    EXPECT_EQ(origin.mXOrLongitude, 0.0);
    EXPECT_EQ(origin.mYOrLatitude, 0.0);
    EXPECT_EQ(origin.mZOrAltitude, 0.0);
    EXPECT_FALSE(origin.mSRS);
    EXPECT_TRUE(bare.isEqualToLayerConfig(ZQRLayerConfig()));

    // The values are deliberately of mixed types: latitude is text, altitude an integer,
    // "animated" a word and "hostedVisible" a number. The record has to convert them to 46.25,
    // -3.0, true and true. The fractions used are exact in binary, so plain equality is enough in
    // the checks below.
    const ZQRLayerConfig full(json{{"id", "floor-2"},
                                   {"visible", true},
                                   {"lon", 7.5},
                                   {"lat", "46.25"},
                                   {"alt", -3},
                                   {"animated", "yes"},
                                   {"lodFactor", 1.5},
                                   {"hostedVisible", 1}});
    EXPECT_EQ(full.getMId(), std::optional<std::string>("floor-2"));
    EXPECT_TRUE(full.getMVisible());
    EXPECT_TRUE(full.getMAnimated());
    EXPECT_TRUE(full.getMHostedVisible());
    EXPECT_EQ(full.getMLodFactor(), 1.5);
    const QxEngine::QxPosition position = full.getMPosition();
    EXPECT_EQ(position.mXOrLongitude, 7.5);
    EXPECT_EQ(position.mYOrLatitude, 46.25);
    EXPECT_EQ(position.mZOrAltitude, -3.0);
    EXPECT_FALSE(position.mSRS);

    // An identifier that is not text is no identifier.
    EXPECT_FALSE(ZQRSpatialConfig(json{{"id", 12}}).getMId().has_value());
}

TEST(FloorConfigurations, RecordsAreEqualByTheirFieldsAndALayerRecordOnlyToLayerRecords)
{
    QxEngine::QxPositionToolbox toolbox;
    const auto make = [](const json& data) { return std::make_unique<ZQRLayerConfig>(data); };
    // "animated" and "hostedVisible" are left out, so the reference holds false for both and the
    // cases below can make a difference by setting them to true.
    const json base{{"id", "a"}, {"visible", true}, {"lon", 1}, {"lat", 2}, {"alt", 3}, {"lodFactor", 2}};
    const auto reference = make(base);

    struct Case
    {
        const char* mWhat;
        // Laid over a copy of the base data. A null "id" is only a marker for taking the key away,
        // because a case can otherwise only add or replace keys.
        json mChange;
        bool mEqual;
    };
    // Each case but the first changes a single field, so a failure points at the one field that
    // the comparison missed. The small steps show there is no tolerance of that size: 2.0000001
    // would round to 2 as a float, so the factor has to be kept and compared as a double.
    const Case cases[] = {
        {"the same fields", json::object(), true},
        {"another identifier", {{"id", "b"}}, false},
        {"no identifier", {{"id", nullptr}}, false},
        {"hidden", {{"visible", false}}, false},
        {"animated", {{"animated", true}}, false},
        {"another x", {{"lon", 1.0001}}, false},
        {"another y", {{"lat", 2.5}}, false},
        {"another z", {{"alt", -3}}, false},
        {"another factor", {{"lodFactor", 2.0000001}}, false},
        {"hosted objects shown", {{"hostedVisible", true}}, false},
    };
    for (const Case& c : cases) {
        json data = base;
        // update() replaces whole values and stores a null as a value, so the key has to be erased
        // afterwards for the record to be built from data that has no identifier at all.
        data.update(c.mChange);
        if (data["id"].is_null())
            data.erase("id");
        const auto other = make(data);
        // The pointer and the reference form of the comparison must agree. The other record is
        // always a separate object here, so equality comes from the fields and not from both being
        // the same object.
        EXPECT_EQ(reference->isEqual(other.get()), c.mEqual) << c.mWhat;
        EXPECT_EQ(reference->isEqualToLayerConfig(*other), c.mEqual) << c.mWhat;
    }

    // The reference systems take no part.
    const auto scene = make(base);
    QxEngine::QxPosition inScene = scene->getMPosition();
    inScene.mSRS = toolbox.getSceneSRS();
    scene->setMPosition(inScene);
    EXPECT_TRUE(reference->isEqual(scene.get()));

    // A spatial record takes a layer record with equal common fields as its equal; not the other way round.
    const ZQRSpatialConfig spatial(base);
    EXPECT_TRUE(spatial.isEqual(reference.get()));
    EXPECT_FALSE(reference->isEqual(&spatial));
    EXPECT_FALSE(spatial.isEqual(nullptr));
    EXPECT_FALSE(reference->isEqual(nullptr));

    // A NaN coordinate is never equal, but a record is always its own equal.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ZQRSpatialConfig first(base);
    ZQRSpatialConfig second(base);
    first.setMPosition(QxEngine::QxPosition(nan, 2, 3));
    second.setMPosition(QxEngine::QxPosition(nan, 2, 3));
    // Both records hold the same NaN, and NaN differs even from itself, so comparing fields would
    // refuse both calls. The second one can succeed only because a record recognises its own
    // address before it looks at the fields.
    EXPECT_FALSE(first.isEqual(&second));
    EXPECT_TRUE(first.isEqual(&first));
}

// Two buildings around a site. Default heights (0 to 3 m, 0.5 m gap) stack the floors 3.5 m apart:
// A: a-2 7, a-1 3.5, a-0 0, a-b1 -3.5; B: b-3 10.5 (no layer), b-2 7, b-1 3.5, b-0 0, b-b1 -3.5. a-0 is connected
// to b-1, as a bridge to B's first floor.
std::shared_ptr<ZQRVenueLayout> twoBuildings()
{
    // The default json object sorts its keys, so the order written here is lost and the order of
    // buildings and floors has to come from displayIndex and levelIndex. The bridge is written on
    // both of its floors, and the tests enter it from either side. "nowhere" names a floor that no
    // building has, so focusing a-0 also covers a connection that leads to nothing.
    const json layout = {
        {"layer", "site"},
        {"buildings",
         {{"A",
           {{"displayIndex", 0},
            {"floors",
             {{"a-b1", {{"layer", "a-b1"}, {"levelIndex", -1}}},
              {"a-0", {{"layer", "a-0"}, {"levelIndex", 0}, {"connectedFloors", {"b-1", "nowhere"}}}},
              {"a-1", {{"layer", "a-1"}, {"levelIndex", 1}}},
              {"a-2", {{"layer", "a-2"}, {"levelIndex", 2}}}}}}},
          {"B",
           {{"displayIndex", 1},
            {"floors",
             {{"b-b1", {{"layer", "b-b1"}, {"levelIndex", -1}}},
              {"b-0", {{"layer", "b-0"}, {"levelIndex", 0}}},
              {"b-1", {{"layer", "b-1"}, {"levelIndex", 1}, {"connectedFloors", {"a-0"}}}},
              {"b-2", {{"layer", "b-2"}, {"levelIndex", 2}}},
              {"b-3", {{"levelIndex", 3}}}}}}}}}};
    return std::make_shared<ZQRVenueLayout>(layout, json::object());
}

// The camera's altitude decides how far away lifted floors go; here it is fixed.
class FixedAltitudeLayerManager : public ZQRLayerManager
{
public:
    // Far beyond any stacked height of the test venue, whose top floor is at 10.5 m, so an
    // expected 400 or -400 can't be mistaken for a floor left in its stack.
    static constexpr double mscFarAway = 400.0;
    FixedAltitudeLayerManager() : ZQRLayerManager(nullptr, json::object()) {}
    double getFarAwayLayerAltitude() const override { return mscFarAway; }
};

// What one layer's record must say after an explore. The three helpers below build the
// combinations the table needs; the height is checked for hidden layers too, since they are still
// given a place.
struct Expected
{
    bool mVisible;
    bool mHosted;
    double mZ;
    // The factor kept for the layer at dataset selection, else 0.
    bool mStoredFactor;
};
Expected shown(double z)
{
    return {true, true, z, true};
}
// A floor seen below the focused one: the layer itself is visible, but its hosted objects are not
// and its factor stays 0.
Expected under(double z)
{
    return {true, false, z, false};
}
Expected hidden(double z)
{
    return {false, false, z, false};
}
const double far = FixedAltitudeLayerManager::mscFarAway;

// Builds the signal without a camera update. The layer tests leave the animated flag false and
// still expect animated layers, so the layer manager takes that decision from the scenes and not
// from this flag.
std::shared_ptr<const ZQRExploreSignal> explore(ZQRViewMode mode, std::optional<std::string> building,
                                                std::optional<std::string> floor, bool animated = false)
{
    return std::make_shared<const ZQRExploreSignal>(
        mode, std::make_shared<const ZQRSceneContext>(std::move(building), std::move(floor)), nullptr, animated,
        true, nullptr, 0.0f);
}

class LayerConfigurations : public testing::Test
{
protected:
    LayerConfigurations() : mUtils(nullptr, nullptr)
    {
        mUtils.setMQxPositionToolbox(&mToolbox);
        mVenue = twoBuildings();
        mManager.setMVenueLayout(mVenue);
        // The utilities are a member of the fixture, so the shared pointer gets a deleter that
        // does nothing; the usual one would delete an object that was never allocated with new.
        mShared = std::shared_ptr<ZQRPositionUtils>(&mUtils, [](ZQRPositionUtils*) {});
        mManager.setMPositionUtils(mShared);
        std::map<std::string, float> factors;
        float factor = 1.0f;
        // The factor grows before it is stored, giving 1.25 for "site", 1.5 for "a-b1" and so on
        // up to 3.25 for "b-2". All differ and none is 0, so a factor taken from the wrong layer,
        // or a missing one, shows up. Quarters are exact in a float, which allows exact comparison
        // with the record's double.
        for (const char* layer : {"site", "a-b1", "a-0", "a-1", "a-2", "b-b1", "b-0", "b-1", "b-2"})
            factors[layer] = (factor += 0.25f);
        mManager.setMLayerLodFactors(factors);
    }

    // The incoming scene has to be set first, since the records are worked out from it. A record
    // without an identifier is filed under the empty name; a second such record would replace the
    // first, which is fine for this venue with its single floor without a layer.
    std::map<std::string, std::shared_ptr<ZQRLayerConfig>> configsFor(std::shared_ptr<const ZQRExploreSignal> e)
    {
        mManager.updateIncomingSceneViewContext(std::move(e));
        std::map<std::string, std::shared_ptr<ZQRLayerConfig>> byName;
        for (const std::shared_ptr<ZQRLayerConfig>& config : mManager.getLayerConfigs())
            byName[config->getMId().value_or("")] = config;
        return byName;
    }

    // Members are destroyed in reverse order, so the manager goes first and the toolbox last. Keep
    // the toolbox above the utilities, which are given its raw address, and both above the
    // manager.
    QxEngine::QxPositionToolbox mToolbox;
    ZQRPositionUtils mUtils;
    std::shared_ptr<ZQRPositionUtils> mShared;
    std::shared_ptr<ZQRVenueLayout> mVenue;
    FixedAltitudeLayerManager mManager;
};

TEST_F(LayerConfigurations, EachViewStacksShowsAndLiftsTheLayersAsTheFocusedFloorAsks)
{
    struct Case
    {
        const char* mWhat;
        ZQRViewMode mMode;
        std::optional<std::string> mBuilding;
        std::optional<std::string> mFloor;
        std::map<std::string, Expected> mLayers;
    };
    // Heights are counted from the focused floor. With a-1 at 3.5 in focus, a-0 lands at 0 - 3.5 =
    // -3.5 and b-b1 at -3.5 - 3.5 = -7; with the basement at -3.5 in focus, b-2 lands at 7 + 3.5 =
    // 10.5. Lifted and lowered floors take exactly 400 or -400 instead, with no stack height
    // added.
    const Case cases[] = {
        {"global view: the site alone, every floor far away",
         ZQRViewMode::eGlobal,
         std::nullopt,
         std::nullopt,
         {{"site", shown(0)},
          {"a-2", hidden(far)},
          {"a-1", hidden(far)},
          {"a-0", hidden(far)},
          {"a-b1", hidden(far)},
          {"b-2", hidden(far)},
          {"b-1", hidden(far)},
          {"b-0", hidden(far)},
          {"b-b1", hidden(far)}}},
        {"first floor of A: the ground floor under it, the floor above lifted, the basement lowered, B stacked "
         "but hidden",
         ZQRViewMode::eFloor,
         "A",
         "a-1",
         {{"site", shown(-3.5)},
          {"a-2", hidden(far)},
          {"a-1", shown(0)},
          {"a-0", under(-3.5)},
          {"a-b1", hidden(-far)},
          {"b-2", hidden(3.5)},
          {"b-1", hidden(0)},
          {"b-0", hidden(-3.5)},
          {"b-b1", hidden(-7)}}},
        {"ground floor of A, bridged to B's first floor: B shows up to that floor",
         ZQRViewMode::eFloor,
         "A",
         "a-0",
         {{"site", shown(0)},
          {"a-2", hidden(far)},
          {"a-1", hidden(far)},
          {"a-0", shown(0)},
          {"a-b1", hidden(-far)},
          {"b-2", hidden(far)},
          {"b-1", shown(3.5)},
          {"b-0", under(0)},
          {"b-b1", hidden(-far)}}},
        {"basement of A: the site goes away, every floor above is lifted",
         ZQRViewMode::eFloor,
         "A",
         "a-b1",
         {{"site", hidden(far)},
          {"a-2", hidden(far)},
          {"a-1", hidden(far)},
          {"a-0", hidden(far)},
          {"a-b1", shown(0)},
          {"b-2", hidden(10.5)},
          {"b-1", hidden(7)},
          {"b-0", hidden(3.5)},
          {"b-b1", hidden(0)}}},
        {"a floor the building does not have: heights from zero, the ground floor as reference",
         ZQRViewMode::eFloor,
         "A",
         "b-1",
         {{"site", shown(0)},
          {"a-2", hidden(far)},
          {"a-1", hidden(far)},
          {"a-0", under(0)},
          {"a-b1", hidden(-far)},
          {"b-2", hidden(7)},
          {"b-1", hidden(3.5)},
          {"b-0", hidden(0)},
          {"b-b1", hidden(-3.5)}}},
        {"unknown view mode: the site stays, floors get only their names",
         ZQRViewMode::eUnknown,
         "A",
         "a-1",
         {{"site", shown(0)},
          {"a-2", hidden(0)},
          {"a-1", hidden(0)},
          {"a-0", hidden(0)},
          {"a-b1", hidden(0)},
          {"b-2", hidden(0)},
          {"b-1", hidden(0)},
          {"b-0", hidden(0)},
          {"b-b1", hidden(0)}}},
    };
    // One manager goes through all the cases and no scene is ever marked as applied in between, so
    // each result must follow from the incoming signal alone, with nothing left over from the case
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        const auto configs = configsFor(explore(c.mMode, c.mBuilding, c.mFloor));
        // One per layer, and the one of the floor without a layer, nameless.
        ASSERT_EQ(configs.size(), c.mLayers.size() + 1);
        ASSERT_EQ(configs.count(""), 1u);
        EXPECT_FALSE(configs.at("")->getMVisible());
        EXPECT_EQ(configs.at("")->getMLodFactor(), 0.0);
        for (const auto& [layer, expected] : c.mLayers) {
            SCOPED_TRACE(layer);
            ASSERT_EQ(configs.count(layer), 1u);
            const ZQRLayerConfig& config = *configs.at(layer);
            EXPECT_EQ(config.getMVisible(), expected.mVisible);
            EXPECT_EQ(config.getMHostedVisible(), expected.mHosted);
            const QxEngine::QxPosition position = config.getMPosition();
            EXPECT_DOUBLE_EQ(position.mZOrAltitude, expected.mZ);
            EXPECT_EQ(position.mXOrLongitude, 0.0);
            EXPECT_EQ(position.mYOrLatitude, 0.0);
            EXPECT_EQ(config.getMLodFactor(),
                      expected.mStoredFactor ? mManager.getMLayerLodFactors().at(layer) : 0.0);
            EXPECT_FALSE(config.getMAnimated()) << "nothing was shown before";
        }
    }
}

// The decision compares two scenes: the one last applied, set through
// updateCurrentSceneViewContext, and the incoming one. Both must be in floor view, in the same
// building and with a floor; the floor itself need not change.
TEST_F(LayerConfigurations, OnlyAMoveBetweenFloorsOfTheBuildingShownInFloorViewAnimatesItsLayers)
{
    struct Case
    {
        const char* mWhat;
        std::shared_ptr<const ZQRExploreSignal> mBefore;
        std::shared_ptr<const ZQRExploreSignal> mNow;
        bool mAnimates;
    };
    const Case cases[] = {
        {"floor to floor of A", explore(ZQRViewMode::eFloor, "A", "a-0"), explore(ZQRViewMode::eFloor, "A", "a-2"),
         true},
        {"the same floor again", explore(ZQRViewMode::eFloor, "A", "a-0"),
         explore(ZQRViewMode::eFloor, "A", "a-0"), true},
        {"from the global view", explore(ZQRViewMode::eGlobal, std::nullopt, std::nullopt),
         explore(ZQRViewMode::eFloor, "A", "a-0"), false},
        {"into another building", explore(ZQRViewMode::eFloor, "A", "a-0"),
         explore(ZQRViewMode::eFloor, "B", "b-1"), false},
        {"out to the global view", explore(ZQRViewMode::eFloor, "A", "a-0"),
         explore(ZQRViewMode::eGlobal, std::nullopt, std::nullopt), false},
        {"to a building without a floor", explore(ZQRViewMode::eFloor, "A", "a-0"),
         explore(ZQRViewMode::eFloor, "A", std::nullopt), false},
        {"nothing applied yet", nullptr, explore(ZQRViewMode::eFloor, "A", "a-2"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // The case without an earlier scene relies on load() to forget the applied one. The case
        // before it leaves a-0 of A applied, and a move from there to a-2 would animate, as the
        // first case shows.
        if (c.mBefore)
            mManager.updateCurrentSceneViewContext(c.mBefore->getMScene(), c.mBefore->getMViewMode());
        else
            mManager.load();
        const auto configs = configsFor(c.mNow);
        EXPECT_EQ(mManager.animateVisibleLayers(), c.mAnimates);
        if (c.mNow->getMViewMode() != ZQRViewMode::eFloor)
            continue;
        // The site and the shown buildings' floors follow the flag; the other buildings' floors never
        // animate.
        for (const char* layer : {"site", "a-2", "a-1", "a-0", "a-b1"})
            EXPECT_EQ(configs.at(layer)->getMAnimated(), c.mAnimates) << layer;
        // B's floors are animated only when the move ends on a-0, whose bridge makes B a shown
        // building. Going from a-0 to a-2 animates A alone, although B was on show before the
        // move.
        for (const char* layer : {"b-2", "b-1", "b-0", "b-b1"})
            EXPECT_EQ(configs.at(layer)->getMAnimated(), c.mAnimates && c.mNow->getMScene()->getFloorID() == "a-0")
                << layer;
    }
}

TEST_F(LayerConfigurations,
       AFocusedFloorWithoutALayerIsShownByNameOnlyAndWithoutPositionUtilitiesEveryOffsetIsZero)
{
    // b-3 has no layer but still has a height, 10.5, and serves as the reference: b-2 at 7 comes
    // out at 7 - 10.5 = -3.5.
    auto configs = configsFor(explore(ZQRViewMode::eFloor, "B", "b-3"));
    EXPECT_TRUE(configs.at("")->getMVisible());
    EXPECT_EQ(configs.at("")->getMLodFactor(), 0.0);
    EXPECT_DOUBLE_EQ(configs.at("b-2")->getMPosition().mZOrAltitude, -3.5);
    EXPECT_TRUE(configs.at("b-2")->getMPosition().mSRS) << "offsets are scene positions";

    mManager.setMPositionUtils(nullptr);
    configs = configsFor(explore(ZQRViewMode::eFloor, "B", "b-3"));
    for (const auto& [layer, config] : configs) {
        EXPECT_EQ(config->getMPosition().mZOrAltitude, 0.0) << layer;
        EXPECT_FALSE(config->getMPosition().mSRS) << layer;
    }
    // Without a venue there is nothing to configure.
    mManager.setMVenueLayout(nullptr);
    EXPECT_TRUE(configsFor(explore(ZQRViewMode::eGlobal, std::nullopt, std::nullopt)).empty());
}

// Here the records are for whole buildings, so a floor matters only through the building it
// belongs to and the buildings its connections reach. Floor a-1 has no connection and hides A
// alone, while a-0 leads to b-1 and hides both. In an unknown view mode neither is shown.
TEST(BuildingConfigurations, TheGlobalViewShowsEveryModelAndTheFloorViewHidesTheFocusedAndConnectedBuildings)
{
    ZQRBuildingManager manager(nullptr, json::object());
    const std::shared_ptr<ZQRVenueLayout> venue = twoBuildings();
    manager.setMVenueLayout(venue);
    struct Case
    {
        const char* mWhat;
        ZQRViewMode mMode;
        std::optional<std::string> mBuilding;
        std::optional<std::string> mFloor;
        bool mAVisible;
        bool mBVisible;
    };
    const Case cases[] = {
        {"global view", ZQRViewMode::eGlobal, std::nullopt, std::nullopt, true, true},
        {"global view naming a floor", ZQRViewMode::eGlobal, "A", "a-0", true, true},
        {"a floor of A", ZQRViewMode::eFloor, "A", "a-1", false, true},
        {"A's floor bridged to B", ZQRViewMode::eFloor, "A", "a-0", false, false},
        {"B's floor bridged to A", ZQRViewMode::eFloor, "B", "b-1", false, false},
        {"a floor of B", ZQRViewMode::eFloor, "B", "b-2", true, false},
        {"unknown view mode", ZQRViewMode::eUnknown, "A", "a-1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        manager.updateIncomingSceneViewContext(explore(c.mMode, c.mBuilding, c.mFloor, true));
        const auto configs = manager.getSpatialConfigs();
        // Stops the test before the indexing below if a record is missing. The records are
        // expected in display order, A before B, whichever building is focused.
        ASSERT_EQ(configs.size(), 2u);
        EXPECT_EQ(configs[0]->getMId(), std::optional<std::string>("A"));
        EXPECT_EQ(configs[1]->getMId(), std::optional<std::string>("B"));
        EXPECT_EQ(configs[0]->getMVisible(), c.mAVisible);
        EXPECT_EQ(configs[1]->getMVisible(), c.mBVisible);
    }
}

} // namespace
