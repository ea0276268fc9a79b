// The floors and building models of the sample venue as explores leave them, in the real engine on the run
// loop's virtual clock: which layers show, where they stand, how they slide and fade, and how the buildings'
// models rise away. The sample's floors stack at their elevations: main-b1 -5 m, main-0 0, main-1 5,
// main-2 10; annex-0 0 (bridged to main-0), annex-1 4.5.
#include "support/SampleVenueMap.h"

#include "application/QxIEngine.h"
#include "application/QxITextureManager.h"
#include "archive/QxInstanceFactory.h"
#include "camera/QxAnimation.h"
#include "camera/ZQRSceneContext.h"
#include "foundation/QxColor.h"
#include "objects/QxIGeometry.h"
#include "objects/QxIconMarkerDescriptor.h"
#include "objects/QxPoint.h"
#include "objects/QxPointDescriptor.h"
#include "renderer/QxITexture.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxICamera.h"
#include "scene/QxLayerManager.h"
#include "scene/QxQuery.h"
#include "sdk/camera/ZQRExploreSignal.h"
#include "sdk/floors/ZQRBuildingManager.h"
#include "sdk/floors/ZQRLayerManager.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/places/ZQRBuilding.h"
#include "sdk/places/ZQRFloor.h"
#include "sdk/places/ZQRVenueLayout.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace {

const char* const mscFloorLayers[] = {"main-2", "main-1", "main-0", "main-b1", "annex-1", "annex-0"};

class SampleVenueFloors : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mMap.load());
        mEngine = mMap.engine();
        ASSERT_NE(mEngine, nullptr);
        mLayers = mMap.component<ZQRLayerManager>();
        mBuildings = mMap.component<ZQRBuildingManager>();
        ASSERT_NE(mLayers, nullptr);
        ASSERT_NE(mBuildings, nullptr);
        // A known start whatever came before: the global view, at once, once any camera move of the map's
        // own first view has ended (lifted floors stand at half the camera's altitude).
        mMap.advance(2.0);
        explore(ZQRViewMode::eGlobal, std::nullopt, std::nullopt, false);
        mMap.advance(0.1);
    }

    void explore(ZQRViewMode mode, std::optional<std::string> building, std::optional<std::string> floor,
                 bool animated)
    {
        auto scene = std::make_shared<const ZQRSceneContext>(std::move(building), std::move(floor));
        // The camera stays: these tests are about the layers and models only.
        ZQRNotificationCenter::postSyncNotificationWithSignal(
            std::make_shared<ZQRExploreSignal>(mode, scene, nullptr, animated, false, nullptr, 0.0f),
            &mMap.view());
    }

    QxEngine::QxRefPtr<QxEngine::QxLayer> layer(const std::string& name)
    {
        return mEngine->getLayerManager()->editLayer(name);
    }
    double offset(const std::string& name) { return layer(name)->getPosition().mZOrAltitude; }
    float alpha(const std::string& name) { return layer(name)->getAnimationChannelValue("alpha").mFloats[0]; }
    double stackHeight(const std::string& floorId)
    {
        const auto venue = mLayers->getMVenueLayout();
        return venue->getBuildingForFloorId(floorId)->getFloorWithId(floorId)->getMStackHeight();
    }
    double farAway() { return 0.5 * mEngine->getLayoutManager()->getPosition().mZOrAltitude; }

    QxEngine::QxRefPtr<QxEngine::QxSpatial> model(const std::string& building)
    {
        QxEngine::QxQuery query;
        query.where("ID", QxEngine::QxQuery::eEqual, building);
        // The building's pin answers the query too: the model is the spatial that is no point.
        auto found = mEngine->query(query);
        found.remove_if([](const QxEngine::QxRefPtr<QxEngine::QxSpatial>& spatial) { return spatial->asPoint(); });
        return found.size() == 1 ? found.front() : nullptr;
    }
    double modelHeight(const std::string& building)
    {
        return model(building)->asGeometry()->getLocalPosition().mZOrAltitude;
    }

    SampleVenueMap mMap;
    QxEngine::QxIEngine* mEngine = nullptr;
    std::shared_ptr<ZQRLayerManager> mLayers;
    std::shared_ptr<ZQRBuildingManager> mBuildings;
};

TEST_F(SampleVenueFloors, AfterAnExploreOfAFloorItsLayerShowsAndTheOthersStandAsStacked)
{
    ASSERT_DOUBLE_EQ(stackHeight("main-1"), 5.0);
    ASSERT_DOUBLE_EQ(stackHeight("main-b1"), -5.0);
    // The global view as set up: the site alone, every floor hidden and transparent, both models standing.
    EXPECT_TRUE(layer("site")->isVisible());
    EXPECT_NEAR(offset("site"), 0.0, 1e-6);
    EXPECT_NEAR(alpha("site"), 1.0f, 1e-6);
    for (const char* floor : mscFloorLayers) {
        EXPECT_FALSE(layer(floor)->isVisible()) << floor;
        EXPECT_NEAR(alpha(floor), 0.0f, 1e-6) << floor;
    }
    for (const char* building : {"main", "annex"}) {
        ASSERT_NE(model(building), nullptr) << building;
        EXPECT_TRUE(model(building)->isVisible()) << building;
        EXPECT_NEAR(modelHeight(building), 0.0, 1e-6) << building;
    }

    struct Case
    {
        const char* mFloor;
        const char* mBuilding;
        // Layers shown, with their offsets from the focused floor; every other layer hidden.
        std::map<std::string, double> mShown;
        bool mMainModel;
        bool mAnnexModel;
    };
    const Case cases[] = {
        {"main-1", "main", {{"site", -5.0}, {"main-1", 0.0}, {"main-0", -5.0}}, false, true},
        {"main-0", "main", {{"site", 0.0}, {"main-0", 0.0}, {"annex-0", 0.0}}, false, false},
        {"annex-1", "annex", {{"site", -4.5}, {"annex-1", 0.0}, {"annex-0", -4.5}}, true, false},
        {"main-b1", "main", {{"main-b1", 0.0}}, false, true},
        {"main-2", "main", {{"site", -10.0}, {"main-2", 0.0}, {"main-1", -5.0}, {"main-0", -10.0}}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mFloor);
        const double far = farAway();
        ASSERT_GT(far, 20.0) << "the start camera stands well above the venue";
        explore(ZQRViewMode::eFloor, c.mBuilding, c.mFloor, false);
        // The layers change at once; their opacity with the next frame.
        for (const auto& [name, expected] : c.mShown) {
            EXPECT_TRUE(layer(name)->isVisible()) << name;
            EXPECT_NEAR(offset(name), expected, 1e-3) << name;
        }
        mMap.advance(0.05);
        for (const char* name : {"site", "main-2", "main-1", "main-0", "main-b1", "annex-1", "annex-0"}) {
            const bool shown = c.mShown.count(name) != 0;
            EXPECT_EQ(layer(name)->isVisible(), shown) << name;
            EXPECT_NEAR(alpha(name), shown ? 1.0f : 0.0f, 1e-6) << name;
        }
        // The focused floor's placed objects show, those of the floors under it do not.
        EXPECT_NEAR(layer(c.mFloor)->getLODFactor(), mLayers->getMLayerLodFactors().at(c.mFloor), 1e-6);
        EXPECT_TRUE(model("main")->isVisible() == c.mMainModel);
        EXPECT_TRUE(model("annex")->isVisible() == c.mAnnexModel);
    }
    // Floors above the focused one wait far above, unshown basements far below.
    explore(ZQRViewMode::eFloor, "main", "main-0", false);
    EXPECT_NEAR(offset("main-2"), farAway(), 1e-3);
    EXPECT_NEAR(offset("main-b1"), -farAway(), 1e-3);
    EXPECT_NEAR(offset("annex-1"), farAway(), 1e-3);
    EXPECT_EQ(layer("main-1")->getLODFactor(), 0.0f);
}

TEST_F(SampleVenueFloors, FloorChangesWithinABuildingSlideAndFadeForSixTenthsOfASecond)
{
    explore(ZQRViewMode::eFloor, "main", "main-0", false);
    mMap.advance(0.1);
    const double far = farAway();
    EXPECT_NEAR(offset("main-2"), far, 1e-3);

    // Up two floors: main-2 comes down from far away fading in, main-1 fades in under it, main-0 and the
    // site go down by 10 m.
    explore(ZQRViewMode::eFloor, "main", "main-2", true);
    EXPECT_TRUE(layer("main-2")->isVisible()) << "a fade-in shows its layer at once";
    EXPECT_TRUE(layer("main-1")->isVisible());
    mMap.advance(0.3);
    EXPECT_GT(offset("main-2"), 1.0);
    EXPECT_LT(offset("main-2"), far - 1.0);
    EXPECT_GT(alpha("main-2"), 0.2f);
    EXPECT_LT(alpha("main-2"), 0.8f);
    EXPECT_LT(offset("main-0"), -1.0);
    EXPECT_GT(offset("main-0"), -9.0);
    EXPECT_LT(offset("site"), -1.0);
    EXPECT_GT(offset("site"), -9.0);
    EXPECT_NEAR(alpha("main-0"), 1.0f, 1e-6) << "a floor that stays shown does not fade";
    mMap.advance(0.35);
    for (const auto& [name, expected] :
         std::map<std::string, double>{{"main-2", 0.0}, {"main-1", -5.0}, {"main-0", -10.0}, {"site", -10.0}}) {
        EXPECT_NEAR(offset(name), expected, 1e-3) << name;
        EXPECT_TRUE(layer(name)->isVisible()) << name;
        EXPECT_NEAR(alpha(name), 1.0f, 1e-6) << name;
    }

    // Back down: main-1 and main-2 rise away fading out, still shown half-way, hidden at the end.
    explore(ZQRViewMode::eFloor, "main", "main-0", true);
    mMap.advance(0.3);
    for (const char* name : {"main-1", "main-2"}) {
        EXPECT_TRUE(layer(name)->isVisible()) << name;
        EXPECT_GT(alpha(name), 0.2f) << name;
        EXPECT_LT(alpha(name), 0.8f) << name;
    }
    mMap.advance(0.35);
    for (const char* name : {"main-1", "main-2"}) {
        EXPECT_FALSE(layer(name)->isVisible()) << name;
        EXPECT_NEAR(offset(name), farAway(), 1e-3) << name;
        EXPECT_NEAR(alpha(name), 0.0f, 1e-6) << name;
    }
    EXPECT_NEAR(offset("main-0"), 0.0, 1e-3);

    // Up again, and back before the fade-in ends, then up once more during the fade-out: the layer shown
    // again ends up visible, its earlier fade-out stopped before it could hide it.
    explore(ZQRViewMode::eFloor, "main", "main-1", true);
    mMap.advance(0.3);
    explore(ZQRViewMode::eFloor, "main", "main-0", true);
    mMap.advance(0.3);
    explore(ZQRViewMode::eFloor, "main", "main-1", true);
    mMap.advance(1.0);
    EXPECT_TRUE(layer("main-1")->isVisible());
    EXPECT_NEAR(alpha("main-1"), 1.0f, 1e-6);
    EXPECT_NEAR(offset("main-1"), 0.0, 1e-3);

    // The same floor again: nothing moves or fades, so nothing animates.
    explore(ZQRViewMode::eFloor, "main", "main-1", true);
    for (const char* name : {"site", "main-2", "main-1", "main-0", "main-b1"}) {
        const QxEngine::QxRefPtr<QxEngine::QxAnimation> running = layer(name)->editAnimation(name);
        EXPECT_FALSE(running && running->isPlaying()) << name;
    }

    // Into the other building and out to the global view: at once, even when animated.
    explore(ZQRViewMode::eFloor, "annex", "annex-1", true);
    EXPECT_NEAR(offset("annex-1"), 0.0, 1e-3);
    EXPECT_TRUE(layer("annex-1")->isVisible());
    EXPECT_FALSE(layer("main-1")->isVisible());
    explore(ZQRViewMode::eGlobal, std::nullopt, std::nullopt, true);
    EXPECT_NEAR(offset("site"), 0.0, 1e-3);
    for (const char* name : mscFloorLayers)
        EXPECT_FALSE(layer(name)->isVisible()) << name;
}

TEST_F(SampleVenueFloors, BuildingModelsRiseForASecondBeforeHidingAndComeBackAtOnce)
{
    // Into main-0, bridged to the annex: both models rise, without easing, and hide at the end.
    explore(ZQRViewMode::eFloor, "main", "main-0", true);
    mMap.advance(0.5);
    for (const char* building : {"main", "annex"}) {
        EXPECT_TRUE(model(building)->isVisible()) << building;
        EXPECT_NEAR(modelHeight(building), 500.0, 40.0) << building;
    }
    // The same hide again while the rise runs leaves the rise alone.
    explore(ZQRViewMode::eFloor, "main", "main-0", true);
    mMap.advance(0.55);
    for (const char* building : {"main", "annex"}) {
        EXPECT_FALSE(model(building)->isVisible()) << building;
        EXPECT_NEAR(modelHeight(building), 1000.0, 1e-3) << building;
    }

    // A floor of the main building alone: the annex's model comes back at once, at its place.
    explore(ZQRViewMode::eFloor, "main", "main-1", true);
    EXPECT_TRUE(model("annex")->isVisible());
    EXPECT_NEAR(modelHeight("annex"), 0.0, 1e-3);
    EXPECT_FALSE(model("main")->isVisible());

    // A show during a rise stops it: the model stands at once and stays.
    explore(ZQRViewMode::eFloor, "annex", "annex-1", true);
    mMap.advance(0.4);
    EXPECT_TRUE(model("annex")->isVisible());
    EXPECT_GT(modelHeight("annex"), 100.0);
    explore(ZQRViewMode::eGlobal, std::nullopt, std::nullopt, true);
    for (const char* building : {"main", "annex"}) {
        EXPECT_TRUE(model(building)->isVisible()) << building;
        EXPECT_NEAR(modelHeight(building), 0.0, 1e-3) << building;
    }
    mMap.advance(1.0);
    EXPECT_TRUE(model("annex")->isVisible());
    EXPECT_NEAR(modelHeight("annex"), 0.0, 1e-3);

    // Without animation a hide is immediate.
    explore(ZQRViewMode::eFloor, "annex", "annex-0", false);
    EXPECT_FALSE(model("annex")->isVisible());
    EXPECT_FALSE(model("main")->isVisible());
    EXPECT_NEAR(modelHeight("main"), 1000.0, 1e-3);
}

// Two explores in one instant of the engine's clock, as the map's first global view and a host's explore right
// after it: an opacity set or a rise started by the first has not begun, so the engine does not count it as
// playing, yet it must not land after the second and hide what that one showed.
TEST_F(SampleVenueFloors, ASecondExploreInTheSameInstantOverridesWhatTheFirstStarted)
{
    struct Case
    {
        const char* mName;
        // The floor explored first and settled (none: the global view), then the two explores in one instant.
        std::optional<const char*> mStart;
        std::optional<const char*> mFirst;
        bool mFirstAnimated;
        std::optional<const char*> mSecond;
        bool mSecondAnimated;
        std::set<std::string> mShown;
        bool mMainModel;
    };
    const Case cases[] = {
        {"a floor hidden by the global view and shown again",
         "main-1",
         std::nullopt,
         false,
         "main-1",
         false,
         {"site", "main-1", "main-0"},
         false},
        {"a floor hidden by the other building and shown again",
         "main-1",
         "annex-1",
         false,
         "main-1",
         false,
         {"site", "main-1", "main-0"},
         false},
        {"a fade-in cut short by the global view",
         std::nullopt,
         "main-1",
         false,
         std::nullopt,
         false,
         {"site"},
         true},
        {"a model's rise cut short by the global view",
         std::nullopt,
         "main-1",
         true,
         std::nullopt,
         true,
         {"site"},
         true},
    };
    const auto exploreFloor = [&](std::optional<const char*> floor, bool animated) {
        if (!floor)
            explore(ZQRViewMode::eGlobal, std::nullopt, std::nullopt, animated);
        else
            explore(ZQRViewMode::eFloor, std::string(*floor).substr(0, std::string(*floor).find('-')), *floor,
                    animated);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        exploreFloor(c.mStart, false);
        mMap.advance(1.5);
        exploreFloor(c.mFirst, c.mFirstAnimated);
        exploreFloor(c.mSecond, c.mSecondAnimated);
        mMap.advance(1.5);
        for (const char* name : {"site", "main-2", "main-1", "main-0", "main-b1", "annex-1", "annex-0"}) {
            const bool shown = c.mShown.count(name) != 0;
            EXPECT_EQ(layer(name)->isVisible(), shown) << name;
            EXPECT_NEAR(alpha(name), shown ? 1.0f : 0.0f, 1e-6) << name;
        }
        EXPECT_EQ(model("main")->isVisible(), c.mMainModel);
        if (c.mMainModel) {
            EXPECT_NEAR(modelHeight("main"), 0.0, 1e-3);
        }
    }
}

TEST_F(SampleVenueFloors, ModelsAreLookedUpOnceByTheirIdAndAnEmptyAnswerIsKeptToo)
{
    const auto& lists = mBuildings->getMSpatialLists();
    ASSERT_EQ(lists.count("main"), 1u);
    ASSERT_EQ(lists.count("annex"), 1u);
    EXPECT_EQ(lists.at("main").size(), 1u);
    EXPECT_EQ(lists.at("main").front().get(), model("main").get());

    std::list<QxEngine::QxRefPtr<QxEngine::QxSpatial>> found;
    EXPECT_TRUE(mBuildings->fetchAndStoreSpatials("ghost", found));
    EXPECT_TRUE(found.empty());
    ASSERT_EQ(lists.count("ghost"), 1u);

    // Something with that ID appears in the engine afterwards; the stored answer stands.
    QxEngine::QxRefPtr<Qx3DModule::QxPointDescriptor> descriptor = Qx3DModule::QxPointDescriptor::create();
    descriptor->mID = "ghost";
    QxEngine::QxRefPtr<Qx3DModule::QxIconMarkerDescriptor> icon = Qx3DModule::QxIconMarkerDescriptor::create();
    icon->mIcon =
        mEngine->getTextureManager()->createColorTexture(QxEngine::QxColor{1.0f, 0.0f, 0.0f, 1.0f}, 8, 8);
    descriptor->mMarkers.push_back(icon);
    QxEngine::QxRefPtr<Qx3DModule::QxPoint> point = mEngine->getInstanceFactory()->instantiate(descriptor);
    ASSERT_NE(point, nullptr);
    point->setLayer(layer("site"), true);
    QxEngine::QxQuery ghost;
    ghost.where("ID", QxEngine::QxQuery::eEqual, "ghost");
    ASSERT_EQ(mEngine->query(ghost).size(), 1u);
    EXPECT_TRUE(mBuildings->fetchAndStoreSpatials("ghost", found));
    EXPECT_TRUE(found.empty());
    point->setLayer(nullptr, true);
}

TEST_F(SampleVenueFloors, AnExploreOffScreenChangesNothingAndIsNotRemembered)
{
    explore(ZQRViewMode::eFloor, "main", "main-0", false);
    mMap.view().removeFromSuperview();
    explore(ZQRViewMode::eFloor, "main", "main-2", false);
    EXPECT_TRUE(layer("main-0")->isVisible());
    EXPECT_FALSE(layer("main-2")->isVisible());
    ASSERT_TRUE(mLayers->getMCurrentScene());
    EXPECT_EQ(mLayers->getMCurrentScene()->getFloorID(), std::optional<std::string>("main-0"));
    EXPECT_TRUE(model("main")->isVisible() == false);
    mMap.window().addSubview(mMap.viewPtr());
    // Back on screen, the next explore is compared with the last one applied: main-0 to main-1 animates.
    explore(ZQRViewMode::eFloor, "main", "main-1", true);
    mMap.advance(0.3);
    EXPECT_GT(offset("main-1"), 0.5);
    mMap.advance(0.35);
    EXPECT_NEAR(offset("main-1"), 0.0, 1e-3);
}

} // namespace
