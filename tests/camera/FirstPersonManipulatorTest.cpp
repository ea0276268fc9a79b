#include "support/GeometryBuilders.h"
#include "support/TestEngine.h"

#include "camera/ManipulatorTestSupport.h"
#include "camera/QxCamera2.h"
#include "camera/QxIEventHandler.h"
#include "clock/QxTimeHelpers.h"
#include "foundation/QxPosition.h"
#include "manipulators/QxFirstPersonManipulator.h"
#include "manipulators/QxGuardBoxModifier.h"
#include "manipulators/QxManipulatorSet.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxUnsortedRenderBin.h"
#include "scene/QxSpatialTagMap.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float mscPi = 3.14159265f;

bool isFinite(const QxVec3f& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

void expectVec(const QxVec3f& actual, const QxVec3f& expected, float tolerance = 1e-3f)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

// One dataset "venue" with a layer "ground" and, inside it, the manipulator element given.
std::string venue(const std::string& element)
{
    return "<dataset name=\"venue\"><layer name=\"ground\" type=\"QxEmptyLayer\"/>" + element + "</dataset>";
}

// A first-person manipulator configured from `element`, current in slot 1 of the engine context's set, with
// a square window and a field of view of 90 degrees: a window point 0.5 from the centre lies 45 degrees off
// the line of sight.
class FirstPersonRig
{
public:
    explicit FirstPersonRig(const std::string& element = "")
        : mEngine(venue(element)), mTimed(set()), mFeed(mTimed)
    {
        EXPECT_EQ(mEngine.viewer().loadDataset(0), 0);
        mEngine.viewer().updateProjection(100, 100);
        mEngine.viewer().setFieldOfView(90.0);
        mManipulator = new QxFirstPersonManipulator(&mEngine.application());
        mManipulator->configure(&mEngine.viewer());
        set().setManipulator(1, mManipulator);
    }

    QxManipulatorSet& set() { return mEngine.context().getManipulatorSet(); }
    QxCamera2& camera() { return *mEngine.viewer().getCamera(); }
    void place(const QxVec3f& position, const QxVec3f& direction, const QxVec3f& up)
    {
        camera().setPosition(position);
        camera().setOrientation(direction, up, direction.cross(up));
        set().setCurrentManipulator(1);
    }
    // A quad (whose diagonal should miss the tapped ray) tagged with the ground layer's tag, drawn in the scene
    // bin.
    void draw(const std::vector<QxVec3f>& strip, const QxVec3f& centre)
    {
        QxRegistry& bins = *mEngine.viewer().getRenderBins();
        if (!bins.getBin("scene"))
            bins.addBin("scene", QxUnsortedRenderBin::create());
        QxRefPtr<QxVisual> visual = makeVisual("quad", {makeBatch("P3f", strip, QxGeometry::eTriangleStrip)});
        visual->setWorldBound(new QxBoundingSphere(centre, 100.0f));
        visual->setTag(mEngine.viewer().getTagMap()->getOrCreateTag("layer::ground"), true);
        bins.getBin("scene")->add(visual.get(), &camera());
    }
    // A level square of 40 units at height z, facing up, whose triangles meet (0, 0) at exact barycentric
    // weights.
    void drawGround(float z)
    {
        draw({QxVec3f(-10, -10, z), QxVec3f(30, -10, z), QxVec3f(-10, 30, z), QxVec3f(30, 30, z)},
             QxVec3f(10, 10, z));
    }
    void update(double milliseconds)
    {
        mClock.advanceMilliseconds(milliseconds);
        mFeed.send(QxInputEvent::eUpdate);
    }
    bool wheel(float delta)
    {
        QxRefPtr<QxInputEvent> event(new QxInputEvent(QxInputEvent::eWheel));
        event->setWheelDelta(delta);
        return mTimed.handleEvent(event.get());
    }

    using QxRegistry = QxRenderBinRegistry;
    ManualClock mClock;
    TestEngine mEngine;
    TimedHandler mTimed;
    TouchFeed mFeed;
    QxFirstPersonManipulator* mManipulator = nullptr;
};

class FirstPersonTest : public ::testing::Test, public FirstPersonRig
{
protected:
    explicit FirstPersonTest(const std::string& element = "") : FirstPersonRig(element) {}
};

// Level along +y, 45 degrees down along +y, straight down (north up) and straight up.
const QxVec3f mscNorth(0, 1, 0), mscUp(0, 0, 1);
const float mscHalf = std::sqrt(0.5f);
const QxVec3f mscDownNorth(0, mscHalf, -mscHalf), mscUpNorth(0, mscHalf, mscHalf);

} // namespace

TEST(FirstPersonConfiguration, ReadsTheElementUnderTheSelectedDataset)
{
    using Features = QxFirstPersonManipulator::Features;
    struct Case
    {
        const char* what;
        const char* element;
        float dragFactor, dragThreshold;
        bool margin;
        float minPitch, maxPitch;
        bool anchorSet;
        QxVec3f anchor;
        QxFirstPersonManipulator::CollisionType collision;
        bool singleTouch, pan, pinch, guards;
    };
    const float pi = mscPi;
    const Case cases[] = {
        {"no element: the defaults, the pitch limits kept", "", 2, 50, false, -pi, pi, false, QxVec3f(),
         QxFirstPersonManipulator::eCollisionElevation, true, false, true, true},
        {"a drag factor of -99 is no drag factor", "<firstPersonManipulator yDragFactor=\"-99\"/>", 2, 50, false,
         -pi / 2, pi / 2, false, QxVec3f(), QxFirstPersonManipulator::eCollisionElevation, true, false, true,
         true},
        {"terrain with its own factor",
         "<firstPersonManipulator dragModel=\"terrain\" yDragFactor=\"7\" collisionType=\"Model\"/>", 7, 100, true,
         -pi / 2, pi / 2, false, QxVec3f(), QxFirstPersonManipulator::eCollisionModel, true, false, true, true},
        {"features name the only flags on; an unknown collision type is none",
         "<firstPersonManipulator features=\"ePan,eBogus\" collisionType=\"elevation\"/>", 2, 50, false, -pi / 2,
         pi / 2, false, QxVec3f(), QxFirstPersonManipulator::eCollisionNone, false, true, false, false},
        {"pitch limits in degrees; an anchor in brackets",
         "<firstPersonManipulator minPitch=\"-30\" maxPitch=\"10\" fixedAnchor=\"(10, 20, 5)\" dragModel=\"x\"/>",
         1, 0, false, -pi / 6, pi / 18, true, QxVec3f(10, 20, 5), QxFirstPersonManipulator::eCollisionElevation,
         true, false, true, true},
        {"an anchor without brackets sets none", "<firstPersonManipulator fixedAnchor=\"10,20,5\"/>", 2, 50, false,
         -pi / 2, pi / 2, false, QxVec3f(), QxFirstPersonManipulator::eCollisionElevation, true, false, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEngine engine(venue(c.element));
        ASSERT_EQ(engine.viewer().loadDataset(0), 0);
        QxFirstPersonManipulator manipulator(&engine.application());
        manipulator.configure(&engine.viewer());
        EXPECT_FLOAT_EQ(manipulator.getDragFactor(), c.dragFactor);
        EXPECT_FLOAT_EQ(manipulator.getDragThreshold(), c.dragThreshold);
        EXPECT_NEAR(manipulator.getMinPitch(), c.minPitch, 1e-5f);
        EXPECT_NEAR(manipulator.getMaxPitch(), c.maxPitch, 1e-5f);
        EXPECT_EQ(manipulator.hasFixedAnchor(), c.anchorSet);
        expectVec(manipulator.getFixedAnchor(), c.anchor);
        EXPECT_EQ(manipulator.getCollisionType(), c.collision);
        const Features f = manipulator.getFeatures();
        EXPECT_EQ(f.eSingleTouch, c.singleTouch);
        EXPECT_EQ(f.eMultiTouch, c.singleTouch);
        EXPECT_EQ(f.ePan, c.pan);
        EXPECT_EQ(f.ePinch, c.pinch);
        EXPECT_EQ(f.eGuardMinAltitude, c.guards);
        EXPECT_EQ(f.eGuardDatasetBox, c.guards);
        EXPECT_EQ(f.eSticky, c.guards);
        EXPECT_FALSE(f.eDoubleTap);
        EXPECT_FALSE(f.eInertia);
        EXPECT_EQ(manipulator.getName(), "2D5");
    }
}

class FirstPersonWalkTest : public FirstPersonTest
{
protected:
    FirstPersonWalkTest()
        : FirstPersonTest("<firstPersonManipulator features=\"eSingleTouch\" collisionType=\"None\"/>")
    {}
};

TEST_F(FirstPersonWalkTest, ACityWalkIsPacedByTheHeightOverTheFloor)
{
    mManipulator->setSceneBoundingBox(QxVec3f(-1000, -1000, -50), QxVec3f(1000, 1000, 300));
    place(QxVec3f(0, 0, 10), QxVec3f(0, 1, 0), QxVec3f(0, 0, 1));
    expectVec(camera().getPosition(), QxVec3f(0, 0, 10));

    // A finger moving down the window walks forward: 0.1 x max(20, 50 x 60 / 100) = 3 units, times the city's drag
    // factor of 2.
    mFeed.send(QxInputEvent::eTouchPointPress, {QxVec2f(0.5f, 0.5f)});
    mFeed.send(QxInputEvent::eTouchPointMove, {QxVec2f(0.5f, 0.6f)});
    expectVec(camera().getPosition(), QxVec3f(0, 6, 10));
    expectVec(camera().getDirection(), QxVec3f(0, 1, 0));

    // A movement below the threshold leaves the camera where it is.
    mFeed.send(QxInputEvent::eTouchPointMove, {QxVec2f(0.50005f, 0.60005f)});
    expectVec(camera().getPosition(), QxVec3f(0, 6, 10));
    mFeed.send(QxInputEvent::eTouchPointRelease, {QxVec2f(0.50005f, 0.60005f)});

    // Nothing to glide, no altitude rate, the pitch within its limits: the update leaves the camera alone.
    EXPECT_FALSE(mFeed.send(QxInputEvent::eUpdate));
}

TEST_F(FirstPersonWalkTest, AnEmptyListOfPositionsGivesNoGuardBox)
{
    mManipulator->setSceneBoundingBox(QxVec3f(-100, -100, -50), QxVec3f(100, 100, 300));
    EXPECT_FALSE(mManipulator->setBoundingBoxFromPositions({}, false));
    QxVec3f min, max;
    ASSERT_TRUE(mManipulator->getSceneBoundingBox(min, max));
    expectVec(min, QxVec3f(-100, -100, -50));
    expectVec(max, QxVec3f(100, 100, 300));
}

class FirstPersonDoubleTapTest : public FirstPersonTest
{
protected:
    FirstPersonDoubleTapTest()
        : FirstPersonTest("<firstPersonManipulator features=\"eDoubleTap\" collisionType=\"None\"/>")
    {}
};

TEST_F(FirstPersonDoubleTapTest, FliesHalfwayToTheTappedPointThenHandsBack)
{
    place(QxVec3f(0, 0, 10), QxVec3f(0, 1, 0), QxVec3f(0, 0, 1));
    // On empty sky nothing happens.
    mFeed.send(QxInputEvent::eSynthDoubleClick, {QxVec2f(0.5f, 0.5f)});
    EXPECT_EQ(set().getCurrentIndex(), 1u);

    // A wall 40 units ahead, facing the camera.
    draw({QxVec3f(-10, 40, -10), QxVec3f(14, 40, -10), QxVec3f(-10, 40, 30), QxVec3f(14, 40, 30)},
         QxVec3f(0, 40, 10));
    mFeed.send(QxInputEvent::eSynthDoubleClick, {QxVec2f(0.5f, 0.5f)});
    EXPECT_EQ(set().getCurrentIndex(), 3u);
    update(250);
    expectVec(camera().getPosition(), QxVec3f(0, 10, 10));
    update(250);
    expectVec(camera().getPosition(), QxVec3f(0, 20, 10));
    update(16);
    EXPECT_EQ(set().getCurrentIndex(), 8u);
    ASSERT_NE(set().getCurrentManipulator(), nullptr);
    EXPECT_EQ(set().getCurrentManipulator()->getName(), "2D5");
    expectVec(camera().getPosition(), QxVec3f(0, 20, 10));
}

TEST_F(FirstPersonDoubleTapTest, AFlightStraightDownKeepsAValidOrientation)
{
    place(QxVec3f(0, 0, 10), QxVec3f(0, 0, -1), QxVec3f(0, 1, 0));
    draw({QxVec3f(-10, -10, 0), QxVec3f(14, -10, 0), QxVec3f(-10, 10, 0), QxVec3f(14, 10, 0)}, QxVec3f());
    mFeed.send(QxInputEvent::eSynthDoubleClick, {QxVec2f(0.5f, 0.5f)});
    ASSERT_EQ(set().getCurrentIndex(), 3u);
    update(500);
    expectVec(camera().getPosition(), QxVec3f(0, 0, 5));
    expectVec(camera().getDirection(), QxVec3f(0, 0, -1));
    EXPECT_TRUE(isFinite(camera().getUp()));
    EXPECT_NEAR(camera().getUp().length(), 1.0f, 1e-4f);
    // Handed back, the manipulator takes the camera over as it is: still looking straight down.
    update(16);
    EXPECT_EQ(set().getCurrentIndex(), 8u);
    expectVec(camera().getDirection(), QxVec3f(0, 0, -1));
}

TEST_F(FirstPersonDoubleTapTest, AFlightToThePointStraightBelowTurnsTheCameraDown)
{
    // 45 degrees down: the bottom edge of the window looks straight down, onto (0, 0, 0) exactly.
    place(QxVec3f(0, 0, 10), mscDownNorth, mscUpNorth);
    drawGround(0);
    mFeed.send(QxInputEvent::eSynthDoubleClick, {QxVec2f(0.5f, 1.0f)});
    ASSERT_EQ(set().getCurrentIndex(), 3u);
    update(250);
    expectVec(camera().getPosition(), QxVec3f(0, 0, 7.5f));
    const float pi8 = mscPi / 8.0f;
    expectVec(camera().getDirection(), QxVec3f(0, std::sin(pi8), -std::cos(pi8)));
    update(250);
    expectVec(camera().getPosition(), QxVec3f(0, 0, 5));
    expectVec(camera().getDirection(), QxVec3f(0, 0, -1));
    // What was up on the screen stays up: north.
    expectVec(camera().getUp(), QxVec3f(0, 1, 0));
}

namespace {

constexpr QxInputEvent::Type ePress = QxInputEvent::eTouchPointPress;
constexpr QxInputEvent::Type eMove = QxInputEvent::eTouchPointMove;
constexpr QxInputEvent::Type eRelease = QxInputEvent::eTouchPointRelease;

} // namespace

TEST(FirstPersonPan, HoldsTheGroundPointUnderTheFinger)
{
    struct Case
    {
        const char* what;
        QxVec3f direction, up;
        bool ground; // a floor at height 2 under the camera
        QxVec2f press;
        std::vector<std::pair<QxVec2f, QxVec3f>> moves; // finger, camera position after the move
    };
    const Case cases[] = {
        {"the picked floor holds the finger, not the plane z = 0",
         QxVec3f(0, 0, -1),
         mscNorth,
         true,
         QxVec2f(0.5f, 0.5f),
         {{QxVec2f(0.6f, 0.5f), QxVec3f(-1.6f, 0, 10)}, {QxVec2f(0.5f, 0.5f), QxVec3f(0, 0, 10)}}},
        {"nothing picked: the plane z = 0 holds the finger",
         QxVec3f(0, 0, -1),
         mscNorth,
         false,
         QxVec2f(0.5f, 0.5f),
         {{QxVec2f(0.6f, 0.5f), QxVec3f(-2, 0, 10)}, {QxVec2f(0.5f, 0.6f), QxVec3f(0, 2, 10)}}},
        // The press looks 11 degrees down, onto the plane 50 units ahead; so flat a ray lowers that anchor to
        // (0, 50, -4.547). Fingers steeper than 18 degrees meet it along their rays, flatter ones along the
        // 18-degree ray bent by their angle above it; back at the press the camera is back where it began.
        {"a flat ray bends the anchor",
         mscNorth,
         mscUp,
         false,
         QxVec2f(0.5f, 0.6f),
         {{QxVec2f(0.5f, 0.7f), QxVec3f(0, 13.632f, 10)},
          {QxVec2f(0.5f, 0.55f), QxVec3f(0, -4.375f, 10)},
          {QxVec2f(0.6f, 0.6f), QxVec3f(-9.839f, 0.807f, 10)},
          {QxVec2f(0.5f, 0.6f), QxVec3f(0, 0, 10)}}},
        {"a press on the sky anchors at the camera, which then stays",
         mscNorth,
         mscUp,
         false,
         QxVec2f(0.5f, 0.3f),
         {{QxVec2f(0.5f, 0.8f), QxVec3f(0, 0, 10)}, {QxVec2f(0.9f, 0.2f), QxVec3f(0, 0, 10)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FirstPersonRig rig("<firstPersonManipulator features=\"eSingleTouch,ePan\" collisionType=\"None\"/>");
        rig.place(QxVec3f(0, 0, 10), c.direction, c.up);
        if (c.ground)
            rig.drawGround(2);
        rig.mFeed.send(ePress, {c.press});
        for (const auto& [finger, expected] : c.moves) {
            SCOPED_TRACE(describe(finger));
            rig.mFeed.send(eMove, {finger});
            expectVec(rig.camera().getPosition(), expected, 2e-3f);
            expectVec(rig.camera().getDirection(), c.direction);
        }
        // A new drag anchors afresh: from where the camera is, the same finger path repeats the same steps.
        rig.mFeed.send(eRelease, {c.moves.back().first});
        const QxVec3f start = rig.camera().getPosition();
        rig.mFeed.send(ePress, {c.press});
        rig.mFeed.send(eMove, {c.moves.front().first});
        expectVec(rig.camera().getPosition() - start, c.moves.front().second - QxVec3f(0, 0, 10), 2e-3f);
    }
}

class FirstPersonGlideTest : public FirstPersonTest
{
protected:
    // A constant pace of 100 units per window height.
    FirstPersonGlideTest()
        : FirstPersonTest("<firstPersonManipulator features=\"eSingleTouch,eInertia\" collisionType=\"None\" "
                          "dragModel=\"constant\" yDragFactor=\"100\"/>")
    {
        place(QxVec3f(0, 0, 10), mscNorth, mscUp);
    }
    // Four steps of one unit north, 20 ms apart, then the finger lifted where it is.
    void walk()
    {
        QxVec2f finger(0.5f, 0.5f);
        send(ePress, finger);
        for (int i = 0; i < 4; ++i) {
            finger[1] += 0.01f;
            send(eMove, finger);
        }
        send(eRelease, finger);
    }
    void send(QxInputEvent::Type type, const QxVec2f& finger)
    {
        mTimed.mTime += 0.02;
        mFeed.send(type, {finger});
    }
    bool tick()
    {
        mTimed.mTime += 0.02;
        return mFeed.send(QxInputEvent::eUpdate);
    }
};

TEST_F(FirstPersonGlideTest, ALiftedWalkGlidesOnSlowingDown)
{
    walk();
    const QxVec3f lifted = camera().getPosition();
    expectVec(lifted, QxVec3f(0, 4, 10));

    // The samples of the last 0.2 s (one unit at 10.04, 10.06, 10.08 and 10.10 s, held until the first update
    // at 10.14 s) weigh to (1 + 2 + 3) x 0.02 / 0.2 + 3 x 0.04 / 0.2 = 1.2 units, 6 units a second; at height 10
    // the glide slows at 20 units a second squared and covers 6^2 / 40 units, north, in ever shorter steps.
    QxVec3f before = lifted;
    float lastStep = 1e9f;
    int steps = 0;
    while (tick()) {
        ASSERT_LT(++steps, 100);
        const QxVec3f now = camera().getPosition();
        EXPECT_NEAR(now[0], 0.0f, 1e-5f);
        EXPECT_NEAR(now[2], 10.0f, 1e-5f);
        const float step = now[1] - before[1];
        EXPECT_GT(step, 0.0f);
        EXPECT_LT(step, lastStep);
        lastStep = step;
        before = now;
    }
    EXPECT_GT(steps, 5);
    EXPECT_NEAR(camera().getPosition()[1] - lifted[1], 0.9f, 2e-3f);
    EXPECT_FALSE(tick());
    expectVec(camera().getPosition(), before);
}

TEST_F(FirstPersonGlideTest, ATouchStopsTheGlide)
{
    walk();
    ASSERT_TRUE(tick());
    const QxVec3f touched = camera().getPosition();
    EXPECT_GT(touched[1], 4.0f);
    send(ePress, QxVec2f(0.2f, 0.2f));
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(tick());
    expectVec(camera().getPosition(), touched);
}

TEST(FirstPersonTwoFingers, AreClassifiedOnceUntilAFingerLifts)
{
    const QxVec2f a(0.4f, 0.5f), b(0.6f, 0.5f);
    const QxVec2f down[2] = {QxVec2f(0.4f, 0.55f), QxVec2f(0.6f, 0.55f)};
    const QxVec2f apart[2] = {QxVec2f(0.35f, 0.5f), QxVec2f(0.65f, 0.5f)};
    const QxVec2f around[2] = {QxVec2f(0.4f, 0.45f), QxVec2f(0.6f, 0.55f)};
    const QxVec2f oneStill[2] = {a, QxVec2f(0.65f, 0.5f)};
    const char* const all = "eMultiTouch,eDoubleFingerPitch,ePinch,eTrackball";
    struct Case
    {
        const char* features;
        const QxVec2f* to;
        int mode;
    };
    const Case cases[] = {
        {all, down, 1},
        {all, apart, 2},
        {all, around, 3},
        // A finger that did not move has no direction: no pinch.
        {all, oneStill, 3},
        {"eMultiTouch,ePinch", around, 2},
        {"eMultiTouch,ePinch,eDoubleFingerPitch", down, 1},
        {"eMultiTouch,eTrackball", apart, 3},
        {"eMultiTouch,eDoubleFingerPitch", apart, 0},
        {"eSingleTouch,ePinch,eTrackball,eDoubleFingerPitch", down, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.features) + " to " + describe(c.to[0]) + describe(c.to[1]));
        FirstPersonRig rig("<firstPersonManipulator features=\"" + std::string(c.features) +
                           "\" collisionType=\"None\" fixedAnchor=\"(0, 30, 0)\"/>");
        rig.place(QxVec3f(0, 0, 10), mscDownNorth, mscUpNorth);
        rig.mFeed.send(ePress, {a, b});
        rig.mFeed.send(eMove, {c.to[0], c.to[1]});
        EXPECT_EQ(rig.mManipulator->getTwoFingerMode(), c.mode);
        // The mode holds whatever the fingers do next, until only one is left.
        rig.mFeed.send(eMove, {c.to[0] + QxVec2f(0, 0.05f), c.to[1] - QxVec2f(0, 0.05f)});
        EXPECT_EQ(rig.mManipulator->getTwoFingerMode(), c.mode);
        rig.mFeed.send(eRelease, {c.to[1] - QxVec2f(0, 0.05f)});
        EXPECT_EQ(rig.mManipulator->getTwoFingerMode(), 0);
        EXPECT_TRUE(isFinite(rig.camera().getPosition()));
    }
}

TEST(FirstPersonTwoFingers, TiltFromTheCurrentPitchWithinItsLimits)
{
    // Limits of -60 and 10 degrees: a window height of finger motion tilts by 70 degrees, the second finger
    // counting half.
    FirstPersonRig rig(
        "<firstPersonManipulator features=\"eMultiTouch,eDoubleFingerPitch\" collisionType=\"None\" "
        "minPitch=\"-60\" maxPitch=\"10\"/>");
    rig.place(QxVec3f(0, 0, 10), mscNorth, mscUp);
    const float range = 70.0f * mscPi / 180.0f;
    struct Step
    {
        QxVec2f first, second;
        float pitch;
    };
    const Step steps[] = {
        {QxVec2f(0.4f, 0.48f), QxVec2f(0.6f, 0.48f), -0.03f * range},
        {QxVec2f(0.4f, 0.46f), QxVec2f(0.6f, 0.48f), -0.05f * range},
        {QxVec2f(0.4f, 0.46f), QxVec2f(0.6f, 0.46f), -0.06f * range},
        {QxVec2f(0.4f, 0.06f), QxVec2f(0.6f, 0.06f), -0.66f * range},
        {QxVec2f(0.4f, 0.96f), QxVec2f(0.6f, 0.96f), 10.0f * mscPi / 180.0f},
        {QxVec2f(0.4f, 0.1f), QxVec2f(0.6f, 0.1f), -60.0f * mscPi / 180.0f},
    };
    rig.mFeed.send(ePress, {QxVec2f(0.4f, 0.5f), QxVec2f(0.6f, 0.5f)});
    for (const Step& step : steps) {
        SCOPED_TRACE(describe(step.first) + describe(step.second));
        rig.mFeed.send(eMove, {step.first, step.second});
        EXPECT_NEAR(rig.mManipulator->getPitch(), step.pitch, 1e-4f);
        expectVec(rig.camera().getDirection(), QxVec3f(0, std::cos(step.pitch), std::sin(step.pitch)), 1e-4f);
        expectVec(rig.camera().getPosition(), QxVec3f(0, 0, 10));
    }
}

TEST(FirstPersonTwoFingers, PinchTowardsThePointBetweenTheFingers)
{
    struct Case
    {
        const char* what;
        const char* anchor;
        bool ground;
        QxVec3f closer;
    };
    // The fingers' middle is at (0.6, 0.5), over (2, 0, 0) on the ground.
    const Case cases[] = {
        {"the picked point", "", true, QxVec3f(1, 0, 5)},
        {"the configured anchor before any pick", " fixedAnchor=\"(4, 0, 0)\"", true, QxVec3f(2, 0, 5)},
        {"nothing to pinch towards", "", false, QxVec3f(0, 0, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FirstPersonRig rig("<firstPersonManipulator features=\"eMultiTouch,ePinch\" collisionType=\"None\"" +
                           std::string(c.anchor) + "/>");
        rig.place(QxVec3f(0, 0, 10), QxVec3f(0, 0, -1), mscNorth);
        if (c.ground)
            rig.drawGround(0);
        // The first move finds the pivot and measures the spread.
        rig.mFeed.send(ePress, {QxVec2f(0.55f, 0.5f), QxVec2f(0.65f, 0.5f)});
        rig.mFeed.send(eMove, {QxVec2f(0.5f, 0.5f), QxVec2f(0.7f, 0.5f)});
        expectVec(rig.camera().getPosition(), QxVec3f(0, 0, 10));
        // Twice the spread: half the distance, along the line to the pivot, which stays where it was found.
        rig.mFeed.send(eMove, {QxVec2f(0.4f, 0.5f), QxVec2f(0.8f, 0.5f)});
        expectVec(rig.camera().getPosition(), c.closer);
        rig.mFeed.send(eMove, {QxVec2f(0.5f, 0.5f), QxVec2f(0.7f, 0.5f)});
        expectVec(rig.camera().getPosition(), QxVec3f(0, 0, 10));
        expectVec(rig.camera().getDirection(), QxVec3f(0, 0, -1));
    }
}

TEST(FirstPersonTwoFingers, OrbitThePointUnderTheCentre)
{
    FirstPersonRig rig("<firstPersonManipulator features=\"eMultiTouch,eTrackball\" collisionType=\"None\"/>");
    // 45 degrees down onto (0, 0, 0), 14.14 away.
    rig.place(QxVec3f(0, -10, 10), mscDownNorth, mscUpNorth);
    rig.drawGround(0);
    const float distance = std::sqrt(200.0f);
    // Two fingers 0.2 apart about the window's centre (shifted up by `up`), their line at `angle`.
    const auto send = [&](float angle, float up) {
        const QxVec2f arm = QxVec2f(std::cos(angle), std::sin(angle)) * 0.1f, middle(0.5f, 0.5f - up);
        rig.mFeed.send(eMove, {middle + arm, middle - arm});
    };
    // The first move takes the fingers' line as it is; the next three turn it by a quarter turn.
    rig.mFeed.send(ePress, {QxVec2f(0.4f, 0.5f), QxVec2f(0.6f, 0.5f)});
    for (int step = 1; step <= 4; ++step)
        send(-mscPi + float(step) * mscPi / 6.0f, 0.0f);
    // A quarter turn of the heading at the same pitch: from the east, looking west at the pivot.
    expectVec(rig.camera().getPosition(), QxVec3f(10, 0, 10));
    expectVec(rig.camera().getDirection(), QxVec3f(-mscHalf, 0, -mscHalf));

    // Both fingers up by 0.1: 0.1 pi less steep, at the same distance, still looking at the pivot; far up, the
    // level limit holds.
    send(-mscPi / 3.0f, 0.1f);
    const float pitch = mscPi / 4.0f - 0.1f * mscPi;
    expectVec(rig.camera().getPosition(), QxVec3f(distance * std::cos(pitch), 0, distance * std::sin(pitch)));
    for (int step = 1; step <= 4; ++step)
        send(-mscPi / 3.0f, 0.1f + 0.05f * float(step));
    expectVec(rig.camera().getPosition(), QxVec3f(distance, 0, 0));
    expectVec(rig.camera().getDirection(), QxVec3f(-1, 0, 0));
}

TEST(FirstPersonWheelAndAltitude, TheWheelMovesAlongTheLineOfSightUnlessModelsCollide)
{
    struct Case
    {
        const char* collision;
        float delta;
        QxVec3f position;
    };
    const float step = 4.0f * mscHalf;
    const Case cases[] = {
        {"None", 4, QxVec3f(0, step, 10 - step)},
        {"None", -4, QxVec3f(0, -step, 10 + step)},
        {"Elevation", 4, QxVec3f(0, step, 10 - step)},
        {"Model", 4, QxVec3f(0, 0, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.collision) + " " + std::to_string(c.delta));
        FirstPersonRig rig("<firstPersonManipulator features=\"eSticky\" collisionType=\"" +
                           std::string(c.collision) + "\"/>");
        rig.place(QxVec3f(0, 0, 10), mscDownNorth, mscUpNorth);
        EXPECT_TRUE(rig.wheel(c.delta));
        expectVec(rig.camera().getPosition(), c.position);
        expectVec(rig.camera().getDirection(), mscDownNorth);
    }
}

TEST(FirstPersonWheelAndAltitude, TheAltitudeRateClimbsFasterHighUp)
{
    struct Case
    {
        float height, rate, after;
    };
    // 50 times the rate per second up to 2000; above, 50 times the height over the reference in references.
    const Case cases[] = {
        {10, 2, 20},
        {10, -1, 5},
        {2500, 1, 2520},
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " at " + std::to_string(c.rate));
        // The engine's start read from the wall clock, after the rig's clock reading: its seconds are
        // negative, as after the wall clock is set back, and must still measure the step.
        qxGetTimeOfDay();
        FirstPersonRig rig("<firstPersonManipulator features=\"eSingleTouch\" collisionType=\"None\"/>");
        rig.place(QxVec3f(3, 4, c.height), mscNorth, mscUp);
        rig.mManipulator->setAltitudeRate(c.rate);
        rig.update(0);
        rig.mClock.advanceMilliseconds(100);
        EXPECT_EQ(rig.mFeed.send(QxInputEvent::eUpdate), c.rate != 0.0f);
        expectVec(rig.camera().getPosition(), QxVec3f(3, 4, c.after));
    }
}

namespace {

struct Touch
{
    QxInputEvent::Type type;
    std::vector<QxVec2f> points;
};

void play(FirstPersonRig& rig, const std::vector<Touch>& touches)
{
    for (const Touch& touch : touches)
        rig.mFeed.send(touch.type, touch.points);
}

} // namespace

TEST(FirstPersonDegenerateInput, LeavesTheCameraFiniteAndInPlace)
{
    struct Case
    {
        const char* what;
        const char* element;
        QxVec3f direction, up;
        std::vector<Touch> before; // played, then the camera is put back
        std::vector<Touch> touches;
        bool turns; // the heading may change, the position may not
    };
    const QxVec2f centre(0.5f, 0.5f), right(0.6f, 0.5f);
    const Case cases[] = {
        // Each starts only once the fingers are apart: the pinch from that spread, the orbit from that line.
        {"a pinch with both fingers on one spot",
         "collisionType=\"None\" features=\"eMultiTouch,ePinch\" fixedAnchor=\"(0, 30, 0)\"",
         mscDownNorth,
         mscUpNorth,
         {},
         {{ePress, {centre, centre}}, {eMove, {centre, centre}}, {eMove, {centre, QxVec2f(0.55f, 0.5f)}}},
         false},
        {"an orbit with both fingers on one spot",
         "collisionType=\"None\" features=\"eMultiTouch,eTrackball\" fixedAnchor=\"(0, 10, 0)\"",
         mscDownNorth,
         mscUpNorth,
         {},
         {{ePress, {centre, centre}}, {eMove, {centre, centre}}, {eMove, {centre, QxVec2f(0.55f, 0.5f)}}},
         false},
        {"a pan along the horizon, parallel to the ground",
         "collisionType=\"None\" features=\"eSingleTouch,ePan\"",
         mscNorth,
         mscUp,
         {},
         {{ePress, {centre}}, {eMove, {right}}, {eMove, {QxVec2f(0.9f, 0.5f)}}},
         false},
        {"a pan onto the ray straight up",
         "collisionType=\"None\" features=\"eSingleTouch,ePan\"",
         mscUp,
         QxVec3f(0, -1, 0),
         {},
         {{ePress, {QxVec2f(0.5f, 0.6f)}}, {eMove, {centre}}},
         false},
        {"a turn on the spot probes for collisions without a motion",
         "features=\"eSingleTouch,eSticky\" collisionType=\"Elevation\"",
         mscNorth,
         mscUp,
         {},
         {{ePress, {centre}}, {eMove, {right}}},
         true},
        {"a wheel step of nothing probes for collisions without a motion",
         "features=\"eSticky\" collisionType=\"Elevation\"",
         mscNorth,
         mscUp,
         {},
         {{QxInputEvent::eWheel, {}}},
         false},
        {"a walk whose events all come at one time does not glide",
         "collisionType=\"None\" features=\"eSingleTouch,eInertia\" dragModel=\"constant\"",
         mscNorth,
         mscUp,
         {{ePress, {QxVec2f(0.5f, 0.4f)}}, {eMove, {centre}}},
         {{QxInputEvent::eUpdate, {}}, {eRelease, {centre}}, {QxInputEvent::eUpdate, {}}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The events of one case all come at one time.
        FirstPersonRig rig("<firstPersonManipulator " + std::string(c.element) + "/>");
        rig.place(QxVec3f(0, 0, 10), c.direction, c.up);
        rig.drawGround(0);
        play(rig, c.before);
        rig.place(QxVec3f(0, 0, 10), c.direction, c.up);
        play(rig, c.touches);
        EXPECT_TRUE(isFinite(rig.camera().getDirection()));
        EXPECT_TRUE(isFinite(rig.camera().getUp()));
        expectVec(rig.camera().getPosition(), QxVec3f(0, 0, 10));
        if (!c.turns)
            expectVec(rig.camera().getDirection(), c.direction);
        EXPECT_NEAR(rig.camera().getDirection().length(), 1.0f, 1e-4f);
    }
}
