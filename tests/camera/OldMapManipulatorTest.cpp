#include "support/GeometryBuilders.h"
#include "support/TestEngine.h"

#include "bounds/QxBoundingBox.h"
#include "camera/ManipulatorTestSupport.h"
#include "camera/QxCamera2.h"
#include "foundation/QxPositionToolbox.h"
#include "layers/QxLayer.h"
#include "manipulators/Qx2DManipulator.h"
#include "manipulators/QxGuardBoxModifier.h"
#include "manipulators/QxManipulatorSet.h"
#include "renderbins/QxRenderBin.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxUpdateVisitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float mscDegree = 0.017453292f;

bool isFinite(const QxVec3f& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// The manipulator in slot 0 of the engine context's set, configured by loading the dataset (one layer,
// "ground", whose tag the drag's pick accepts) and current, over a camera 200 above (200, 200) looking
// straight down at one scene unit a pixel of a 400-pixel square view.
class OldMapManipulatorTest : public ::testing::Test
{
protected:
    explicit OldMapManipulatorTest(const std::string& extra = "")
        : mEngine(datasetsXml({{"venue", {"ground"}}}), extra), mClock(set(), 1.0), mFeed(mClock)
    {
        mManipulator = new Qx2DManipulator(&mEngine.application());
        set().setManipulator(0, mManipulator);
        EXPECT_EQ(mEngine.viewer().loadDataset(0), 0);
        lookStraightDown(mEngine.viewer(), 400);
        set().setCurrentManipulator(0);
    }

    QxManipulatorSet& set() { return mEngine.context().getManipulatorSet(); }
    QxCamera2& camera() { return *mEngine.viewer().getCamera(); }
    float cameraPitch() { return -camera().getOrientation().toEulerAngles(4)[1]; }
    // Where the view ray through the screen point meets the height z.
    QxVec3f under(const QxVec2f& point, float z)
    {
        const float p[2] = {point[0], point[1]};
        QxVec3f ray;
        mEngine.viewer().computeViewRay(p, ray);
        const QxVec3f eye = camera().getPosition();
        return eye + ray * ((eye[2] - z) / -ray[2]);
    }
    // A roof at the given height over the whole view, drawn in the "scene" bin and carrying the layer's tag.
    void addRoof(float z)
    {
        QxRenderBinRegistry* bins = mEngine.viewer().getRenderBinRegistry();
        ASSERT_NE(bins, nullptr);
        ASSERT_NE(bins->getBin("scene"), nullptr);
        mRoof = makeVisual(
            "roof", {makeBatch("P3f", {QxVec3f(-5000, -5000, z), QxVec3f(5000, -5000, z), QxVec3f(0, 5000, z)},
                               QxGeometry::eTriangles)});
        mRoof->setWorldBound(new QxBoundingSphere(QxVec3f(0, 0, z), 8000.0f));
        mRoof->setTag(mEngine.viewer().getTagMap()->findTag("layer::ground"), true);
        bins->getBin("scene")->add(mRoof.get(), nullptr);
    }
    // A floor [x0, x1] x [-1000, 1000] at height z facing up, in the viewer's scene graph under the "Tile"
    // tag that the elevation collision probes (not in the render bin: the drag's pick does not see it).
    void addFloor(float x0, float x1, float z)
    {
        QxSpatialTagMap& tags = *mEngine.viewer().getTagMap();
        QxVisual* floor = makeVisual("floor", {makeBatch("P3f",
                                                         {QxVec3f(x0, -1000, z), QxVec3f(x1, -1000, z),
                                                          QxVec3f(x0, 1000, z), QxVec3f(x1, 1000, z)},
                                                         QxGeometry::eTriangleStrip)});
        floor->setLocalBound(new QxBoundingBox());
        floor->setTag(tags.getOrCreateTag("Tile"), true);
        QxNode& root = *mEngine.viewer().getSceneRoot();
        root.addChild(floor);
        QxUpdateVisitor update(tags, nullptr);
        update.setCullingEnabled(false);
        update.beginFrame();
        root.accept(update);
    }
    // Drags the ground along x from the middle of the view, a step each sixtieth of a second, and ends the
    // touch with `end` (a release or a cancel).
    void flick(float step, QxInputEvent::Type end = QxInputEvent::eTouchPointRelease)
    {
        QxVec2f finger(0.5f, 0.5f);
        mFeed.send(QxInputEvent::eTouchPointPress, {finger});
        for (int i = 0; i < 4; ++i) {
            finger[0] += step;
            mClock.mTime += 1.0 / 60.0;
            mFeed.send(QxInputEvent::eTouchPointMove, {finger});
        }
        mClock.mTime += 1.0 / 60.0;
        mFeed.send(end, {finger});
    }
    bool update()
    {
        mClock.mTime += 1.0 / 60.0;
        return mFeed.send(QxInputEvent::eUpdate);
    }

    TestEngine mEngine;
    TimedHandler mClock;
    TouchFeed mFeed;
    Qx2DManipulator* mManipulator = nullptr;
    QxRefPtr<QxVisual> mRoof;
};

} // namespace

TEST_F(OldMapManipulatorTest, ADragKeepsTheFirstTouchedPointUnderTheFinger)
{
    ASSERT_FALSE(mManipulator->getPickTags().empty()) << "the visible layer's tags";
    struct Case
    {
        const char* what;
        bool roof;
        float expectedAnchorZ;
    };
    const Case cases[] = {{"over empty ground", false, 0.0f}, {"over a roof", true, 50.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.roof)
            addRoof(50.0f);
        const QxVec2f press(0.5f, 0.5f);
        const QxVec3f touched = under(press, c.expectedAnchorZ);
        const float height = camera().getPosition()[2];
        mFeed.send(QxInputEvent::eTouchPointPress, {press});
        for (const QxVec2f& finger : {QxVec2f(0.6f, 0.5f), QxVec2f(0.7f, 0.65f), QxVec2f(0.2f, 0.3f)}) {
            EXPECT_TRUE(mFeed.send(QxInputEvent::eTouchPointMove, {finger}));
            ASSERT_TRUE(mManipulator->isDragging());
            EXPECT_NEAR(mManipulator->getDragAnchor()[2], c.expectedAnchorZ, 1e-3f);
            const QxVec3f now = under(finger, c.expectedAnchorZ);
            EXPECT_NEAR(now[0], touched[0], 1e-2f);
            EXPECT_NEAR(now[1], touched[1], 1e-2f);
            EXPECT_NEAR(camera().getPosition()[2], height, 1e-3f) << "the camera keeps its height";
        }
        mFeed.send(QxInputEvent::eTouchPointRelease, {QxVec2f(0.2f, 0.3f)});
        EXPECT_FALSE(mManipulator->isDragging());
    }
}

TEST_F(OldMapManipulatorTest, ATinyMoveDoesNothing)
{
    const QxVec3f position = camera().getPosition();
    mFeed.send(QxInputEvent::eTouchPointPress, {QxVec2f(0.5f, 0.5f)});
    mFeed.send(QxInputEvent::eTouchPointMove, {QxVec2f(0.5009f, 0.4991f)});
    EXPECT_FALSE(mManipulator->isDragging());
    EXPECT_EQ(camera().getPosition(), position);
}

TEST_F(OldMapManipulatorTest, ADragStartedAlongTheHorizonWaitsForARayThatMeetsTheGround)
{
    // Level: the ray through the middle row runs parallel to the ground.
    camera().setPosition(QxVec3f(0, 0, 100));
    camera().setOrientation(QxVec3f(0, 1, 0), QxVec3f(0, 0, 1), QxVec3f(1, 0, 0));
    mManipulator->activate();
    mFeed.send(QxInputEvent::eTouchPointPress, {QxVec2f(0.3f, 0.5f)});
    mFeed.send(QxInputEvent::eTouchPointMove, {QxVec2f(0.5f, 0.5f)});
    EXPECT_FALSE(mManipulator->isDragging());
    EXPECT_EQ(camera().getPosition(), QxVec3f(0, 0, 100));

    // Lower on the screen the rays look down: the drag takes hold there.
    mFeed.send(QxInputEvent::eTouchPointMove, {QxVec2f(0.5f, 0.8f)});
    const QxVec3f touched = under(QxVec2f(0.5f, 0.8f), 0.0f);
    mFeed.send(QxInputEvent::eTouchPointMove, {QxVec2f(0.5f, 0.9f)});
    ASSERT_TRUE(mManipulator->isDragging());
    EXPECT_TRUE(isFinite(mManipulator->getDragAnchor()));
    EXPECT_TRUE(isFinite(camera().getPosition()));
    EXPECT_NEAR(camera().getPosition()[2], 100.0f, 1e-3f);
    const QxVec3f now = under(QxVec2f(0.5f, 0.9f), 0.0f);
    EXPECT_NEAR(now[1], touched[1], 1e-2f);
    EXPECT_GT(camera().getPosition()[1], 0.0f) << "pulling the ground toward the viewer moves the camera on";
    EXPECT_NEAR(cameraPitch(), 0.0f, 1e-5f) << "still level";
}

TEST_F(OldMapManipulatorTest, DoublingTheSpreadHalvesTheDistanceToTheGroundAtTheCentre)
{
    const QxVec3f pivot(200, 200, 0);
    mFeed.send(QxInputEvent::eTouchPointPress, {QxVec2f(0.4f, 0.5f)});
    mFeed.send(QxInputEvent::eTouchPointPress, {QxVec2f(0.6f, 0.5f)});
    // The first step measures the spread.
    mFeed.send(QxInputEvent::eTouchPointMove, {QxVec2f(0.4f, 0.5f), QxVec2f(0.6f, 0.5f)});
    EXPECT_TRUE(mManipulator->isPinching());
    EXPECT_NEAR((camera().getPosition() - pivot).length(), 200.0f, 1e-2f);
    mFeed.send(QxInputEvent::eTouchPointMove, {QxVec2f(0.3f, 0.5f), QxVec2f(0.7f, 0.5f)});
    EXPECT_NEAR((camera().getPosition() - pivot).length(), 100.0f, 1e-2f);
    mFeed.send(QxInputEvent::eTouchPointMove, {QxVec2f(0.2f, 0.5f), QxVec2f(0.8f, 0.5f)});
    EXPECT_NEAR((camera().getPosition() - pivot).length(), 200.0f / 3.0f, 1e-2f);

    // Lifting one finger ends the pinch; the other no longer drags.
    mFeed.send(QxInputEvent::eTouchPointRelease, {QxVec2f(0.8f, 0.5f)});
    EXPECT_FALSE(mManipulator->isPinching());
    const QxVec3f position = camera().getPosition();
    mFeed.send(QxInputEvent::eTouchPointMove, {QxVec2f(0.5f, 0.7f)});
    EXPECT_EQ(camera().getPosition(), position);
}

namespace {

class PitchingOldMapManipulatorTest : public OldMapManipulatorTest
{
protected:
    PitchingOldMapManipulatorTest()
        : OldMapManipulatorTest("<qx2DManipulator minPitch='-80' maxPitch='-10' doubleFingerPitching='true'/>")
    {}
};

} // namespace

TEST_F(PitchingOldMapManipulatorTest, PitchesOutOfTheLimitsAreRefused)
{
    // Straight down is outside the limits: taking over kept the limiter's angle, and turned the camera to it.
    EXPECT_NEAR(mManipulator->getLimiterPitch(), -90.0f * mscDegree, 1e-6f);
    struct Step
    {
        const char* what;
        float pitch;
        float expectedPitch;
    };
    const Step steps[] = {
        {"within the limits", -60.0f * mscDegree, -60.0f * mscDegree},
        {"below the minimum", -85.0f * mscDegree, -60.0f * mscDegree},
        {"above the maximum", -5.0f * mscDegree, -60.0f * mscDegree},
        {"near the maximum", -11.0f * mscDegree, -11.0f * mscDegree},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        mManipulator->setPitch(step.pitch);
        EXPECT_NEAR(mManipulator->getPitch(), step.expectedPitch, 1e-6f);
        EXPECT_NEAR(cameraPitch(), step.expectedPitch, 1e-4f);
    }

    // Two fingers moving up together by a tenth of the view tilt by a twentieth of a turn.
    mManipulator->setPitch(-40.0f * mscDegree);
    mFeed.send(QxInputEvent::eTouchPointPress, {QxVec2f(0.4f, 0.6f)});
    mFeed.send(QxInputEvent::eTouchPointPress, {QxVec2f(0.6f, 0.6f)});
    mFeed.send(QxInputEvent::eTouchPointMove, {QxVec2f(0.4f, 0.5f), QxVec2f(0.6f, 0.5f)});
    EXPECT_NEAR(cameraPitch(), -49.0f * mscDegree, 1e-4f);
    // Further up would pass the minimum: refused.
    mFeed.send(QxInputEvent::eTouchPointMove, {QxVec2f(0.4f, 0.1f), QxVec2f(0.6f, 0.1f)});
    EXPECT_NEAR(cameraPitch(), -49.0f * mscDegree, 1e-4f);
}

TEST_F(OldMapManipulatorTest, AnEmptyPositionListGivesNoGuardBox)
{
    ASSERT_NE(mEngine.engine().getPositionToolbox(), nullptr);
    mManipulator->setSceneBoundingBox(QxVec3f(-50, -30, 2), QxVec3f(80, 10, 9));
    for (bool fit : {false, true}) {
        SCOPED_TRACE(fit);
        EXPECT_FALSE(mManipulator->setBoundingBoxFromPositions({}, fit));
        QxVec3f min, max;
        mManipulator->getSceneBoundingBox(min, max);
        EXPECT_EQ(min, QxVec3f(-50, -30, 2));
        EXPECT_EQ(max, QxVec3f(80, 10, 9));
    }
}

TEST_F(OldMapManipulatorTest, EventsAnsweredAndConsumed)
{
    struct Case
    {
        QxInputEvent::Type type;
        bool expectedAnswer;
        bool expectedConsumed;
    };
    const Case cases[] = {
        {QxInputEvent::eUpdate, false, false},          {QxInputEvent::eSynthClick, false, false},
        {QxInputEvent::eSynthDoubleClick, false, true}, {QxInputEvent::eKeyPress, false, false},
        {QxInputEvent::eKeyRelease, true, false},       {QxInputEvent::eFrame, false, false},
    };
    const QxVec3f position = camera().getPosition();
    for (const Case& c : cases) {
        SCOPED_TRACE(QxInputEvent::getTypeName(c.type));
        EXPECT_EQ(mFeed.send(c.type, {QxVec2f(0.3f, 0.3f)}), c.expectedAnswer);
        EXPECT_EQ(mFeed.mLastEvent->isConsumed(), c.expectedConsumed);
        EXPECT_EQ(camera().getPosition(), position);
    }
}

TEST(OldMapManipulatorConfiguration, AttributesAndTheirDefaults)
{
    struct Settings
    {
        float minPitch, maxPitch;
        bool yawing, pitching, inertia;
        Qx2DManipulator::CollisionType collision;
        int policy;
    };
    struct Case
    {
        const char* what;
        const char* root;
        const char* dataset;
        Settings expected;
        std::vector<std::string> expectedLog;
    };
    const Case cases[] = {
        {"no element", "", "", {-1e10f, 1e10f, false, false, false, Qx2DManipulator::eNone, 2}, {}},
        {"an empty element",
         "<qx2DManipulator/>",
         "",
         {-90, 90, false, false, false, Qx2DManipulator::eNone, 0},
         {}},
        {"every attribute",
         "<qx2DManipulator minPitch='-60' maxPitch='-20' doubleFingerYawing='on' doubleFingerPitching='1' "
         "collisionType='Elevation' guardPolicy='Stop'><inertia/></qx2DManipulator>",
         "",
         {-60, -20, true, true, true, Qx2DManipulator::eElevation, 1},
         {}},
        {"limits clamped with warnings; names compared exactly",
         "<qx2DManipulator minPitch='-120' maxPitch='100' collisionType='model'/>",
         "",
         {-90, 90, false, false, false, Qx2DManipulator::eNone, 0},
         {"[WARN] The value -120 is out of range for Qx2DManipulator's minPitch attribute",
          "[WARN] clamping minPitch to -90.0",
          "[WARN] The value 100 is out of range for Qx2DManipulator's maxPitch attribute",
          "[WARN] clamping maxPitch to 90.0"}},
        {"the dataset's element hides the root's",
         "<qx2DManipulator minPitch='-30' collisionType='Model'/>",
         "<qx2DManipulator minPitch='-45' collisionType='Model'/>",
         {-45, 90, false, false, false, Qx2DManipulator::eModel, 0},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEngine engine(std::string("<dataset name='venue'><layer name='ground' type='QxEmptyLayer'/>") +
                              c.dataset + "</dataset>",
                          c.root);
        auto* manipulator = new Qx2DManipulator(&engine.application());
        engine.context().getManipulatorSet().setManipulator(0, manipulator);
        ::testing::internal::CaptureStdout();
        ASSERT_EQ(engine.viewer().loadDataset(0), 0);
        const std::string log = ::testing::internal::GetCapturedStdout();
        for (const std::string& line : c.expectedLog)
            EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
        if (c.expectedLog.empty()) {
            EXPECT_EQ(log, "");
        }
        const Settings& e = c.expected;
        const float scale = std::fabs(e.minPitch) < 1e9f ? mscDegree : 1.0f;
        EXPECT_NEAR(manipulator->getMinPitch(), e.minPitch * scale, 1e-5f);
        EXPECT_NEAR(manipulator->getMaxPitch(), e.maxPitch * scale, 1e-5f);
        EXPECT_EQ(manipulator->isDoubleFingerYawing(), e.yawing);
        EXPECT_EQ(manipulator->isDoubleFingerPitching(), e.pitching);
        EXPECT_EQ(manipulator->isInertiaEnabled(), e.inertia);
        EXPECT_EQ(manipulator->getCollisionType(), e.collision);
        EXPECT_EQ(manipulator->getGuardBox().getPolicy(), e.policy);
        EXPECT_EQ(manipulator->getName(), "Old2D");
    }
}

TEST_F(OldMapManipulatorTest, WithoutAnInertiaElementADragStopsWithTheFinger)
{
    flick(0.05f);
    const QxVec3f lifted = camera().getPosition();
    EXPECT_LT(lifted[0], 200.0f - 50.0f) << "the drag moved the camera";
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(update());
    EXPECT_EQ(camera().getPosition(), lifted);
}

namespace {

class GlidingOldMapManipulatorTest : public OldMapManipulatorTest
{
protected:
    GlidingOldMapManipulatorTest() : OldMapManipulatorTest("<qx2DManipulator><inertia/></qx2DManipulator>") {}
};

} // namespace

// After the finger lifts (or the touch is cancelled) the camera glides on the way the drag took it, at its
// height, by shorter steps each update, and comes to rest.
TEST_F(GlidingOldMapManipulatorTest, ADragGlidesOnAndComesToRest)
{
    ASSERT_TRUE(mManipulator->isInertiaEnabled());
    for (QxInputEvent::Type end : {QxInputEvent::eTouchPointRelease, QxInputEvent::eTouchCancel}) {
        SCOPED_TRACE(QxInputEvent::getTypeName(end));
        lookStraightDown(mEngine.viewer(), 400);
        mManipulator->activate();
        // Finger to the right: the camera moves to -x.
        flick(0.05f, end);
        QxVec3f before = camera().getPosition();
        ASSERT_LT(before[0], 200.0f - 50.0f);
        float lastStep = std::numeric_limits<float>::infinity();
        int updates = 0;
        while (update()) {
            ASSERT_LT(++updates, 120) << "the glide never ends";
            const QxVec3f now = camera().getPosition();
            const float step = before[0] - now[0];
            // The last step may be below the precision of the position.
            EXPECT_GE(step, 0.0f) << "on the drag's way, update " << updates;
            EXPECT_LT(step, lastStep) << "slowing down, update " << updates;
            EXPECT_NEAR(now[1], 200.0f, 1e-3f);
            EXPECT_NEAR(now[2], 200.0f, 1e-3f);
            lastStep = step;
            before = now;
        }
        EXPECT_GT(updates, 2) << "it glided";
        EXPECT_FALSE(update()) << "at rest";
        EXPECT_EQ(camera().getPosition(), before);
    }
}

TEST_F(GlidingOldMapManipulatorTest, ANewTouchStopsTheGlide)
{
    flick(0.05f);
    const QxVec3f lifted = camera().getPosition();
    ASSERT_TRUE(update());
    ASSERT_LT(camera().getPosition()[0], lifted[0]) << "gliding";
    mFeed.send(QxInputEvent::eTouchPointPress, {QxVec2f(0.3f, 0.3f)});
    const QxVec3f held = camera().getPosition();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(update());
    EXPECT_EQ(camera().getPosition(), held);
    // The touch goes on as a fresh drag, not carried by the glide.
    mFeed.send(QxInputEvent::eTouchPointMove, {QxVec2f(0.3f, 0.4f)});
    EXPECT_NEAR(camera().getPosition()[0], held[0], 1e-3f);
    EXPECT_NEAR(camera().getPosition()[1], held[1] + 40.0f, 1e-2f);
}

// What each collision type does to a drag step: "Model" only carries an anchor and changes no move;
// "Elevation" lets a camera fly high over open ground, but holds a step that would take it into a floor
// above it, or closer to a floor than twice the near distance, climbing in place by at most the step's
// length.
TEST_F(OldMapManipulatorTest, CollisionTypesAndADragIntoTheScene)
{
    addFloor(170, 1000, 0);
    addFloor(-1000, 170, 250);
    const float clearance = 2.0f * camera().getFrustum()[QxCamera2::eNear];
    ASSERT_GT(clearance, 0.0f);
    struct Case
    {
        const char* what;
        const char* type;
        QxVec3f from;
        float fingerX; // from the middle of the view, along the view's x
        QxVec3f expected;
    };
    const float low = clearance / 2.0f;
    const Case cases[] = {
        {"none: through the floor above", "None", {200, 200, 200}, 0.6f, {160, 200, 200}},
        {"model: the anchor moves nothing", "Model", {200, 200, 200}, 0.6f, {160, 200, 200}},
        {"elevation: high over open ground, flying", "Elevation", {200, 200, 200}, 0.4f, {240, 200, 200}},
        {"elevation: into the floor above, held and climbing by the step",
         "Elevation",
         {200, 200, 200},
         0.6f,
         {200, 200, 240}},
        // At this height a tenth of the view is a fifth of the height.
        {"elevation: below the clearance, held and rising by the step",
         "Elevation",
         {400, 200, low},
         0.4f,
         {400, 200, low * 1.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lookStraightDown(mEngine.viewer(), 400);
        camera().setPosition(c.from);
        mManipulator->setCollisionType(c.type);
        mManipulator->activate();
        mFeed.send(QxInputEvent::eTouchPointPress, {QxVec2f(0.5f, 0.5f)});
        mFeed.send(QxInputEvent::eTouchPointMove, {QxVec2f(c.fingerX, 0.5f)});
        mFeed.send(QxInputEvent::eTouchPointRelease, {QxVec2f(c.fingerX, 0.5f)});
        const QxVec3f now = camera().getPosition();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(now[i], c.expected[i], 1e-3f * std::max(1.0f, std::fabs(c.expected[i]))) << i;
        EXPECT_NEAR(cameraPitch(), -90.0f * mscDegree, 1e-4f) << "still looking down";
    }
}
