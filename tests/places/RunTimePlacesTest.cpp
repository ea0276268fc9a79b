// The host's own places on the sample venue, through the public map view on the real engine and the virtual
// clock: the engine point each add makes, what is refused, the signals, moves and resizes (animated or not)
// and the icon fetched from a web address.
#include "support/EglDevice.h"
#include "support/LocalHttpServer.h"
#include "support/SampleVenueMap.h"
#include "support/SignalLog.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include "animation/QxAnimationChannels.h"
#include "application/QxIEngine.h"
#include "camera/QxAnimation.h"
#include "camera/ZQRSceneContext.h"
#include "camera/ZQRSceneUpdate.h"
#include "foundation/QxPositionToolbox.h"
#include "framework/ZQRAltitudeMode.h"
#include "framework/ZQRAnchorMode.h"
#include "framework/ZQRDisplayMode.h"
#include "framework/ZQRMapView.h"
#include "framework/ZQRPlaceDynamic.h"
#include "framework/ZQRPlaceOrientationFacing.h"
#include "framework/ZQRPlaceOrientationFixed.h"
#include "framework/ZQRPlaceOrientationFlat.h"
#include "framework/ZQRPlaceSize.h"
#include "framework/ZQRPlaceVisibilityRamp.h"
#include "framework/ZQRPosition.h"
#include "objects/QxIconMarker.h"
#include "objects/QxMarker.h"
#include "objects/QxPoint.h"
#include "renderer/QxITexture.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxFindNodeByNameVisitor.h"
#include "scene/QxQuery.h"
#include "scene/QxSpatial.h"
#include "scene/QxSpatialPrivate.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/placedata/ZQRPlaceDataAddedSignal.h"
#include "sdk/placedata/ZQRPlaceDataPositionSignal.h"
#include "sdk/placedata/ZQRPlaceDataSource.h"
#include "sdk/places/ZQRPlaceDao.h"
#include "sdk/places/ZQRPoiDao.h"
#include "transforms/QxTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Adds, moves, resizes and removes places through the public map view, then reads the outcome back
// from the engine point that carries the place's id. The fixture loads the sample venue and shows
// floor main-1, and its helpers look the point up again by id on each call, so they see a replaced
// point and not a stale one. Time passes only where a test advances the map, which lets an
// animation be examined part of the way through. A signal log, started once the set-up adds are
// past, checks what was announced and in what order.
template <class T> using Ref = QxEngine::QxRefPtr<T>;

// The venue's origin, in the middle of the centre's floors.
constexpr double scLatitude = 46.5191, scLongitude = 6.6323;
// Holds for latitude only: away from the equator a degree of longitude is shorter, so offsets are
// made to the north alone. 20 m north is 20 / 111320, about 0.00018 degrees.
constexpr double scMetresPerDegreeLatitude = 111320.0;
constexpr const char* scData = R"({"name": "Kiosk"})";

// The building is fixed to "main" and the floor id is not checked, so "main-9" gives a well-formed
// position on a floor the venue lacks, which the refusal cases use.
ZQRPosition onFloor(const std::string& floorID, double metresNorth = 0.0)
{
    return ZQRPosition(scLatitude + metresNorth / scMetresPerDegreeLatitude, scLongitude, 0.0,
                       std::make_shared<ZQRSceneContext>("main", floorID));
}

// Gives the log the id of the moved place, so a move of p is expected as "PlaceDataPosition p". A
// signal of another type gives an empty text.
std::string describePlace(const ZQRSignal& signal)
{
    if (const auto* moved = dynamic_cast<const ZQRPlaceDataPositionSignal*>(&signal))
        return moved->getMPlace()->getID();
    return "";
}

class RunTimePlacesTest : public ::testing::Test
{
protected:
    // The order matters: the source is looked up on a loaded map, and the floor is chosen before a
    // test adds its places. A fatal assertion here keeps the test body from running, so the tests
    // use map and source without checking them again.
    void SetUp() override
    {
        REQUIRE_EGL_DEVICE();
        ASSERT_TRUE(map.load());
        map.advance(1);
        source = map.component<ZQRPlaceDataSource>();
        ASSERT_TRUE(source);
        // The places go on this floor: the objects of a hidden layer are not updated, so would not animate.
        map.view().updateScene(ZQRSceneUpdate::sceneUpdateForViewModeAndFloorID(ZQRViewMode::eFloor, "main-1"));
        map.advance(2);
    }

    // The engine point of the id, found as the data source finds it; null when there is none.
    Ref<Qx3DModule::QxPoint> point(const std::string& id)
    {
        // Results that are not points are passed over and the first point wins. The helpers below,
        // except layerOf, dereference what this returns without a check, so they may be called
        // only for an id that has a point.
        QxEngine::QxQuery query;
        query.where("ID", QxEngine::QxQuery::eEqual, id);
        for (const Ref<QxEngine::QxSpatial>& spatial : map.engine()->query(query))
            if (Qx3DModule::QxPoint* found = spatial->asPoint())
                return Ref<Qx3DModule::QxPoint>(found);
        return nullptr;
    }
    // The empty string stands both for no point and for a point that is in no layer.
    std::string layerOf(const std::string& id)
    {
        const Ref<Qx3DModule::QxPoint> found = point(id);
        const Ref<QxEngine::QxLayer> layer = found ? found->getLayer() : nullptr;
        return layer ? layer->getName() : std::string();
    }
    // The scale the local animation node adds (1 before any local animation).
    float localScale(const std::string& id)
    {
        // The scale is read from the scene node itself, because an animated resize works on this
        // node and leaves the point's own getScale() alone until it ends.
        QxFindNodeByNameVisitor finder(QxEngine::QxAnimationChannels::mscLocalNode);
        point(id)->getPrivate()->getNode()->accept(finder);
        return finder.getResult() ? finder.getResult()->getLocalTransform().getUniformScale() : 1.0f;
    }
    // The size shown: the point's own scale times the local one.
    float shownScale(const std::string& id) { return point(id)->getScale() * localScale(id); }
    // False covers an animation that does not exist as well as one that has stopped, so it cannot
    // tell "never started" from "finished".
    bool playing(const std::string& id, const char* animation)
    {
        const Ref<QxEngine::QxAnimation> found = point(id)->editAnimation(animation);
        return found && found->isPlaying();
    }
    // Metres between the point and the position, in the scene.
    double metresFrom(const std::string& id, const ZQRPosition& position)
    {
        const QxEngine::QxPosition at = point(id)->getLocalPosition();
        // The engine position takes longitude first, while ZQRPosition takes latitude first;
        // swapping them would still compile and give a wrong distance. The floor plays no part in
        // the comparison.
        return map.engine()->getPositionToolbox()->computeDistance(
            at, QxEngine::QxPosition(position.getLongitude(), position.getLatitude(), position.getAltitude()));
    }
    // Null when the first marker is absent or is not an icon marker. The texture is returned
    // itself, so tests can compare it by identity with the shared empty one.
    Ref<QxEngine::QxITexture> icon(const std::string& id)
    {
        const Ref<Qx3DModule::QxMarker> marker = point(id)->editMarker(0);
        Qx3DModule::QxIconMarker* iconMarker = marker ? marker->asIconMarker() : nullptr;
        return iconMarker ? iconMarker->getIcon() : nullptr;
    }
    // Only the id and the size vary. Altitude 1 and display 1 are the absolute and on-top modes,
    // as the table of the first test shows. Adding an id that is already a run-time place replaces
    // it, which the resize cases rely on.
    bool add(const std::string& id, const ZQRPlaceSize& size)
    {
        return map.view().addPlaceID(id, "", scData, onFloor("main-1"), size, 7, 1, 1,
                                     *ZQRPlaceOrientation::placeOrientationFacing(), ZQRPlaceVisibilityRamp());
    }

    // Declared before source, so it is destroyed after it: the fixture lets go of its share of the
    // component while the map still exists.
    SampleVenueMap map{{400, 600}};
    std::shared_ptr<ZQRPlaceDataSource> source;
};

// The short form's defaults and each mode's translation, as the engine point shows them.
TEST_F(RunTimePlacesTest, EachAddMakesAnIconPointWithTheModesTranslated)
{
    using Add = std::function<bool(ZQRMapView&)>;
    // Binds the modes now and makes the add later, when the loop hands over the view. The size 12
    // / 40 and the ramp 1, 3, 800, 900 are fixed here, and the loop expects just these for rows
    // built this way.
    const auto full = [](int64_t anchor, int64_t altitude, int64_t display,
                         std::shared_ptr<const ZQRPlaceOrientation> orientation) {
        // Captures by value: the parameters of the outer lambda are gone by the time this one
        // runs, and the copied shared pointer keeps a temporary orientation alive until then.
        return [=](ZQRMapView& view) {
            return view.addPlaceID("p", "", scData, onFloor("main-1"), ZQRPlaceSize(12.0f, 40.0f), anchor,
                                   altitude, display, *orientation, ZQRPlaceVisibilityRamp(1, 3, 800, 900));
        };
    };
    const auto facing = ZQRPlaceOrientation::placeOrientationFacing();
    struct Case
    {
        const char* what;
        Add add;
        float scale, constantSizeDistance;
        QxEngine::QxAnchorMode anchor;
        QxEngine::QxAltitudeMode altitude;
        bool onTop;
        // Goes with onTop throughout the table: -995 for a point drawn on top, 0 for a normal one.
        int zIndex;
        // Depends on the orientation alone: facing gives {2, 2, 1}, flat {2, 0, 0} and fixed {0,
        // 0, 0}. Only the fixed row has a heading other than 0.
        QxEngine::QxOrientationConstraints constraints;
        float heading;
    };
    // Rows reuse the id "p", so from the second on an add also replaces the point of the row
    // before. Anchors 9 and -1 fall back to top left, altitudes 2 and -1 to relative to ground. Of
    // the display values used, 1 is on top while 0, 2 and -1 are normal.
    const Case cases[] = {
        {"short form",
         [](ZQRMapView& view) { return view.addPlaceID("p", "", scData, onFloor("main-1")); },
         20.0f,
         0.0f,
         QxEngine::eBottom,
         QxEngine::eAbsolute,
         true,
         -995,
         {2, 2, 1},
         0.0f},
        {"top left, from the ground, normal",
         full(ZQRAnchorModeTopLeft, ZQRAltitudeModeRelativeToGround, 0, facing),
         12.0f,
         40.0f,
         QxEngine::eTopLeft,
         QxEngine::eRelativeToGround,
         false,
         0,
         {2, 2, 1},
         0.0f},
        {"centre, display 2 is normal",
         full(ZQRAnchorModeCenter, ZQRAltitudeModeAbsolute, 2, facing),
         12.0f,
         40.0f,
         QxEngine::eCenter,
         QxEngine::eAbsolute,
         false,
         0,
         {2, 2, 1},
         0.0f},
        {"bottom right, on top",
         full(ZQRAnchorModeBottomRight, 1, ZQRDisplayModeOnTop, facing),
         12.0f,
         40.0f,
         QxEngine::eBottomRight,
         QxEngine::eAbsolute,
         true,
         -995,
         {2, 2, 1},
         0.0f},
        {"anchor 9 and altitude 2 are out of their tables",
         full(9, 2, 1, facing),
         12.0f,
         40.0f,
         QxEngine::eTopLeft,
         QxEngine::eRelativeToGround,
         true,
         -995,
         {2, 2, 1},
         0.0f},
        {"negative modes too",
         full(-1, -1, -1, facing),
         12.0f,
         40.0f,
         QxEngine::eTopLeft,
         QxEngine::eRelativeToGround,
         false,
         0,
         {2, 2, 1},
         0.0f},
        {"flat",
         full(4, 1, 1, ZQRPlaceOrientation::placeOrientationFlat()),
         12.0f,
         40.0f,
         QxEngine::eCenter,
         QxEngine::eAbsolute,
         true,
         -995,
         {2, 0, 0},
         0.0f},
        {"fixed heading",
         full(4, 1, 1, ZQRPlaceOrientation::placeOrientationFixedWithHeading(90.0f)),
         12.0f,
         40.0f,
         QxEngine::eCenter,
         QxEngine::eAbsolute,
         true,
         -995,
         {0, 0, 0},
         90.0f},
    };
    const auto resources = map.component<ZQRResourceManager>();
    ASSERT_TRUE(resources);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.add(map.view()));
        map.advance(0.1);
        const Ref<Qx3DModule::QxPoint> made = point("p");
        ASSERT_TRUE(made);
        EXPECT_EQ(made->getID(), "p");
        EXPECT_EQ(layerOf("p"), "main-1");
        EXPECT_FLOAT_EQ(made->getScale(), c.scale);
        EXPECT_FLOAT_EQ(made->getGeometryConstantSizeDistance(), c.constantSizeDistance);
        EXPECT_EQ(made->getAnchorPosition(), c.anchor);
        EXPECT_EQ(made->getAltitudeMode(), c.altitude);
        EXPECT_EQ(made->isDrawnOnTop(), c.onTop);
        EXPECT_EQ(made->getZIndex(), c.zIndex);
        const QxEngine::QxOrientationConstraints constraints = made->getOrientationConstraints();
        EXPECT_EQ(constraints.mHeading, c.constraints.mHeading);
        EXPECT_EQ(constraints.mPitch, c.constraints.mPitch);
        EXPECT_EQ(constraints.mRoll, c.constraints.mRoll);
        EXPECT_NEAR(made->getOrientation().mFirst, c.heading, 1e-3);
        const QxEngine::QxVisibilityRamp ramp = made->getVisibilityRamp();
        // The short form is recognised by its scale of 20, as the other rows use 12. A new full
        // row of size 20 would be held to the wrong ramp.
        const bool shortForm = c.scale == 20.0f;
        EXPECT_FLOAT_EQ(ramp.mStartVisible, shortForm ? 2.0f : 1.0f);
        EXPECT_FLOAT_EQ(ramp.mFullyVisible, shortForm ? 5.0f : 3.0f);
        EXPECT_FLOAT_EQ(ramp.mStartInvisible, shortForm ? 3000.0f : 800.0f);
        EXPECT_FLOAT_EQ(ramp.mFullyInvisible, shortForm ? 5000.0f : 900.0f);
        // Stays at one on the later rows too: replacing a place does not pile up markers.
        EXPECT_EQ(made->getNbMarkers(), 1u);
        EXPECT_EQ(icon("p"), resources->getTextureEmpty()) << "no image: the empty texture stays";
        const auto place = std::dynamic_pointer_cast<ZQRPlaceDynamic>(map.view().getPlace("p"));
        ASSERT_TRUE(place);
        EXPECT_EQ(place->getName(), "Kiosk");
        EXPECT_TRUE(map.view().getPlacePosition("p")) << "the POI store finds the point";
    }
}

// What is refused changes nothing and announces nothing; a re-add replaces the place, announced as such.
TEST_F(RunTimePlacesTest, RefusalsReAddsAndRemovals)
{
    // Gives a place of the map a known name, so the loop can tell that the refused add on the same
    // id did not overwrite its data.
    ASSERT_TRUE(map.view().setPlaceID("main-1.3", std::string(R"({"name": "Book Corner"})")));
    ASSERT_TRUE(map.view().addPlaceID("p", "", scData, onFloor("main-1")));
    map.advance(0.1);
    // Created after the two set-up calls have run their course, so it starts empty. The text is
    // the place's name for an added signal; a removal is logged by its signal name alone.
    SignalLog log(&map.view(), {"PlaceDataAdded", "PlaceDataRemoved"}, [](const ZQRSignal& signal) {
        const auto* place = dynamic_cast<const ZQRPlaceDataAddedSignal*>(&signal);
        return place ? place->getMPlace()->getName() : std::string();
    });

    struct Case
    {
        const char* what;
        std::string id;
        ZQRPosition position;
        std::string data;
    };
    // The rows for "q" must leave no place behind. Those for "p" name a run-time place that
    // exists, where good data would replace it: bad data has to be found out before the old place
    // is removed, or Kiosk would be lost.
    const Case cases[] = {
        {"outside the map", "q", ZQRPosition(scLatitude + 1.0, scLongitude, 0.0), scData},
        {"a floor the venue lacks", "q", onFloor("main-9"), scData},
        {"a building the venue lacks", "q",
         ZQRPosition(scLatitude, scLongitude, 0.0, std::make_shared<ZQRSceneContext>("hall", "hall-0")), scData},
        {"a place of the map with place data", "main-1.3", onFloor("main-1"), scData},
        {"data without a name", "p", onFloor("main-1"), R"({"icon": "x"})"},
        {"data that is no JSON", "p", onFloor("main-1"), "{"},
        {"an empty id", "", onFloor("main-1"), scData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(map.view().addPlaceID(c.id, "", c.data, c.position));
        // Gives a signal that is posted late the time to reach the log before it is checked for
        // being empty.
        map.advance(0.1);
        EXPECT_TRUE(log.take().empty());
        EXPECT_EQ(map.view().getPlace("main-1.3")->getName(), "Book Corner");
        EXPECT_EQ(map.view().getPlace("p")->getName(), "Kiosk") << "the run-time place stays";
        EXPECT_FALSE(map.view().getPlace("q"));
    }
    // "q" is no place at all and "main-1.3" belongs to the map: removing, moving and resizing are
    // refused for both, as they are meant for run-time places.
    for (const char* id : {"q", "main-1.3"}) {
        EXPECT_FALSE(map.view().removePlaceID(id)) << id;
        EXPECT_FALSE(map.view().setPlaceID(id, onFloor("main-1", 3.0), false)) << id;
        EXPECT_FALSE(map.view().setPlaceID(id, ZQRPlaceSize(5.0f), false)) << id;
    }

    ASSERT_TRUE(map.view().addPlaceID("p", "", R"({"name": "Kiosk two"})", onFloor("main-0")));
    map.advance(0.1);
    // The order is part of the check: listeners hear of the old place going before the new one
    // comes. Taking the entries also empties the log, so the removal below is seen alone.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"PlaceDataRemoved", "PlaceDataAdded Kiosk two"}));
    EXPECT_EQ(layerOf("p"), "main-0") << "one point, on the new floor";

    ASSERT_TRUE(map.view().removePlaceID("p"));
    map.advance(0.1);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"PlaceDataRemoved"}));
    EXPECT_FALSE(point("p")) << "out of its layer, the point is not found";
    EXPECT_FALSE(map.view().getPlace("p"));
    EXPECT_FALSE(map.view().getPlacePosition("p")) << "the POI store let go of it";
    EXPECT_FALSE(map.view().removePlaceID("p"));

    // Without an engine to make the point, nothing is added and nothing announced.
    source->handleMapLoaded(ZQRMapLoadedSignal(nullptr));
    // The id is new and the floor and data are good, so the lack of an engine is the only ground
    // for refusal. The source stays without one from here on, which is why this comes last in the
    // test.
    EXPECT_FALSE(map.view().addPlaceID("r", "", scData, onFloor("main-1")));
    map.advance(0.1);
    EXPECT_TRUE(log.take().empty());
    EXPECT_FALSE(map.view().getPlace("r"));
}

// A short move is made at once; a longer one animates 0.5 s from where the point stands, also when it
// interrupts another. The place keeps its creation position.
TEST_F(RunTimePlacesTest, MovesAreAnimatedFromWhereThePointStands)
{
    ASSERT_TRUE(map.view().addPlaceID("p", "", scData, onFloor("main-1")));
    map.advance(0.1);
    SignalLog log(&map.view(), {"PlaceDataPosition"}, describePlace);

    struct Case
    {
        const char* what;
        double metresNorth;
        bool animated;
        bool animates;
    };
    // The rows depend on their order, since each starts where the one before ended: 0 to 0.05 m,
    // to 10 m, back to 0, then to 0.2 m. The two short moves lie on either side of the 0.1 m
    // limit.
    const Case cases[] = {
        {"under 0.1 m, animation asked", 0.05, true, false},
        {"10 m without animation", 10.0, false, false},
        {"back 10 m, animated", 0.0, true, true},
        {"0.2 m, animated", 0.2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZQRPosition to = onFloor("main-1", c.metresNorth);
        ASSERT_TRUE(map.view().setPlaceID("p", to, c.animated));
        map.advance(0.02);
        EXPECT_EQ(playing("p", "animationPosition"), c.animates);
        // A plain move has arrived within a millimetre by now, while an animated one has barely
        // left. Even the shortest, 0.2 m, is only 0.02 s into its 0.5 s.
        EXPECT_EQ(metresFrom("p", to) < 1e-3, !c.animates);
        map.advance(0.5);
        EXPECT_LT(metresFrom("p", to), 1e-2);
        // One signal for a move, however many frames its animation takes.
        EXPECT_EQ(log.take(), std::vector<std::string>{"PlaceDataPosition p"});
    }

    // Half way to 20 m north, then back to the start: the second run starts at 10 m.
    ASSERT_TRUE(map.view().setPlaceID("p", onFloor("main-1", 20.0), true));
    map.advance(0.25);
    // The run started at 0.2 m, where the last row ended, so half way is (0.2 + 20) / 2 = 10.1 m,
    // that is 9.9 m from the start.
    EXPECT_NEAR(metresFrom("p", onFloor("main-1", 0.2)), 10.0, 1.5);
    ASSERT_TRUE(map.view().setPlaceID("p", onFloor("main-1"), true));
    map.advance(0.02);
    // Measured from the new target at 0. Starting again from an end of the interrupted run would
    // give nearly 0 or nearly 20 here, both far outside the tolerance.
    EXPECT_NEAR(metresFrom("p", onFloor("main-1")), 10.0, 1.5) << "no jump back to either end";
    map.advance(0.5);
    EXPECT_LT(metresFrom("p", onFloor("main-1")), 1e-2);

    // Onto another floor: the point changes layer; a position without a layer is refused.
    ASSERT_TRUE(map.view().setPlaceID("p", onFloor("main-0"), false));
    EXPECT_EQ(layerOf("p"), "main-0");
    // The refusal must come before the point leaves its layer, so the point is still on main-0
    // afterwards.
    EXPECT_FALSE(map.view().setPlaceID("p", onFloor("main-9"), false));
    EXPECT_EQ(layerOf("p"), "main-0");
    const auto place = std::dynamic_pointer_cast<ZQRPlaceDynamic>(map.view().getPlace("p"));
    ASSERT_TRUE(place);
    EXPECT_TRUE(place->getPosition().isEqualToPosition(onFloor("main-1")));
}

// Whatever the mix of animated and plain resizes, interrupted or not, the size shown ends as the one last
// asked for, with the local scale folded back to 1.
TEST_F(RunTimePlacesTest, ResizesEndAtTheSizeLastAskedFor)
{
    struct Step
    {
        float scale;
        bool animated;
        // How long the map runs after the resize: 1.0 lets an animation finish, 0.25 cuts in about
        // half way, and 0.0 makes the next request in the same instant.
        double wait;
    };
    struct Case
    {
        const char* what;
        float startScale;
        std::vector<Step> steps;
    };
    // The last row waits only 0.1 s, too short for an animation to end. From scale 0 no local
    // factor can reach 30, as it would be 30 / 0, so the size has to be set at once even though
    // animation is asked for.
    const Case cases[] = {
        {"animated, then plain", 20.0f, {{40.0f, true, 1.0}, {10.0f, false, 0.1}}},
        {"plain while an animation runs", 20.0f, {{40.0f, true, 0.25}, {10.0f, false, 1.0}}},
        {"animated while an animation runs", 20.0f, {{40.0f, true, 0.25}, {10.0f, true, 1.0}}},
        {"two animated in the same instant", 20.0f, {{40.0f, true, 0.0}, {10.0f, true, 1.0}}},
        {"animated twice in turn", 20.0f, {{40.0f, true, 1.0}, {5.0f, true, 1.0}}},
        {"to the same size", 20.0f, {{20.0f, true, 1.0}}},
        {"from scale 0, animation asked", 0.0f, {{30.0f, true, 0.1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(add("p", ZQRPlaceSize(c.startScale)));
        map.advance(0.1);
        for (const Step& step : c.steps) {
            // The distance of 15 is passed with every step and checked after the last, so it has
            // to arrive with an animated resize as well as with a plain one.
            ASSERT_TRUE(map.view().setPlaceID("p", ZQRPlaceSize(step.scale, 15.0f), step.animated));
            map.advance(step.wait);
        }
        const float last = c.steps.back().scale;
        // Both factors are checked besides their product: an own scale of 20 with a local one of
        // 0.5 would also show as 10, but the next resize would then start from a leftover factor.
        // The tolerance grows with the size, 0.01 for a size of 10.
        EXPECT_NEAR(point("p")->getScale(), last, 1e-3 * last);
        EXPECT_NEAR(localScale("p"), 1.0f, 1e-4);
        EXPECT_NEAR(shownScale("p"), last, 1e-3 * last);
        EXPECT_FLOAT_EQ(point("p")->getGeometryConstantSizeDistance(), 15.0f);
        EXPECT_FALSE(playing("p", "animationScale"));
    }

    // Half way, the local scale is half way and the own scale untouched.
    ASSERT_TRUE(add("p", ZQRPlaceSize(20.0f)));
    map.advance(0.1);
    ASSERT_TRUE(map.view().setPlaceID("p", ZQRPlaceSize(40.0f), true));
    map.advance(0.25);
    EXPECT_TRUE(playing("p", "animationScale"));
    // The shown size here is 20 * 1.5 = 30, half way from 20 to 40. Only at the end does the own
    // scale become 40 and the local one return to 1.
    EXPECT_FLOAT_EQ(point("p")->getScale(), 20.0f);
    EXPECT_NEAR(localScale("p"), 1.5f, 0.1f);
}

// An icon given by a web address replaces the empty texture once fetched.
TEST_F(RunTimePlacesTest, APictureFromTheWebReplacesTheEmptyTexture)
{
    // Declared before the server, so the folder is removed only after the server that reads from
    // it is gone.
    TempDir served;
    std::filesystem::copy_file(testDataPath("places/card-short.png"), served.file("kiosk.png"));
    LocalHttpServer server(served.file(""));
    const auto resources = map.component<ZQRResourceManager>();
    ASSERT_TRUE(map.view().addPlaceID("p", server.url("kiosk.png"), scData, onFloor("main-1")));
    EXPECT_EQ(icon("p"), resources->getTextureEmpty());
    ASSERT_TRUE(map.waitUntil([&] { return icon("p") != resources->getTextureEmpty(); }));
    // The wait ends as soon as the icon differs from the empty texture, which a null icon would do
    // too; this rules that out.
    EXPECT_TRUE(icon("p"));
}

} // namespace
