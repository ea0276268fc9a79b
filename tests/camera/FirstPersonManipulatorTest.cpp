#include "support/GeometryBuilders.h"
#include "support/TestEngine.h"

#include "Renderer/QxRenderBinRegistry.h"
#include "Renderer/QxUnsortedRenderBin.h"
#include "camera/ManipulatorTestSupport.h"
#include "camera/QxCamera2.h"
#include "camera/QxFirstPersonManipulator.h"
#include "camera/QxGuardBoxModifier.h"
#include "camera/QxManipulatorSet.h"
#include "foundation/QxPosition.h"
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

// A first-person manipulator current in slot 1 of the engine context's set, with a square window and a
// field of view of 90 degrees.
class FirstPersonTest : public ::testing::Test
{
protected:
    explicit FirstPersonTest(const std::string& element = "") : mEngine(venue(element)), mFeed(set())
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
    void update(double milliseconds)
    {
        mClock.advanceMilliseconds(milliseconds);
        mFeed.send(QxInputEvent::eUpdate);
    }

    using QxRegistry = QxRenderBinRegistry;
    ManualClock mClock;
    TestEngine mEngine;
    TouchFeed mFeed;
    QxFirstPersonManipulator* mManipulator = nullptr;
};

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
