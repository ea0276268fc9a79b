#include "support/GeometryBuilders.h"
#include "support/TestEngine.h"

#include "camera/ManipulatorTestSupport.h"
#include "camera/QxCamera2.h"
#include "camera/QxCameraPath.h"
#include "clock/QxTimeHelpers.h"
#include "manipulators/QxDistanceGuard.h"
#include "manipulators/QxGuardBoxModifier.h"
#include "manipulators/QxInterpolationManipulator.h"
#include "manipulators/QxManipulatorSet.h"
#include "manipulators/QxSimpleTrackballManipulator.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxUnsortedRenderBin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Trackball = QxSimpleTrackballManipulator;

void expectVec(const QxVec3f& actual, const QxVec3f& expected, const std::string& what, float tolerance = 1e-3f)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << ", component " << i;
}

// The trackball current in slot 5 of the engine's set, configured from `element`, over a ground square of
// 2000 units at z = 0 in the "scene" bin. The camera stands 100 south of the origin and 100 up, looking at
// the origin (45 degrees down, north ahead) through a square window with a 90 degree field of view.
class Rig
{
public:
    explicit Rig(const std::string& element = "")
        : mEngine(datasetsXml({{"venue", {"ground"}}}), element), mFeed(set())
    {
        QxEngine::QxViewer& viewer = mEngine.viewer();
        viewer.updateProjection(200, 200);
        viewer.setFieldOfView(90.0);
        const float h = std::sqrt(0.5f);
        camera().setPosition(QxVec3f(0, -100, 100));
        camera().setOrientation(QxVec3f(0, h, -h), QxVec3f(0, h, h), QxVec3f(1, 0, 0));

        QxRenderBinRegistry& bins = *viewer.getRenderBins();
        if (!bins.getBin("scene"))
            bins.addBin("scene", QxUnsortedRenderBin::create());
        const float l = 1000.0f;
        mGround = makeVisual("ground", {makeBatch("P3f",
                                                  {QxVec3f(-l, -l, 0), QxVec3f(l, -l, 0), QxVec3f(l, l, 0),
                                                   QxVec3f(-l, -l, 0), QxVec3f(l, l, 0), QxVec3f(-l, l, 0)},
                                                  QxGeometry::eTriangles)});
        mGround->setWorldBound(new QxBoundingSphere(QxVec3f(), 2.0f * l));
        bins.getBin("scene")->add(mGround.get(), viewer.getCamera());

        mTrackball = new Trackball(&mEngine.application());
        set().setManipulator(5, mTrackball);
        mTrackball->configure(&viewer);
        set().setCurrentManipulator(5);
    }

    QxManipulatorSet& set() { return mEngine.context().getManipulatorSet(); }
    QxCamera2& camera() { return *mEngine.viewer().getCamera(); }
    bool update(double milliseconds)
    {
        mClock.advanceMilliseconds(milliseconds);
        return mFeed.send(QxInputEvent::eUpdate);
    }
    // Presses the fingers, moves them through the steps and lifts them.
    void gesture(const std::vector<std::vector<QxVec2f>>& steps)
    {
        mFeed.send(QxInputEvent::eTouchPointPress, steps.front());
        for (size_t i = 1; i < steps.size(); ++i) {
            mClock.advanceMilliseconds(16);
            mFeed.send(QxInputEvent::eTouchPointMove, steps[i]);
        }
        mFeed.send(QxInputEvent::eTouchPointRelease, steps.back());
    }
    float pitchOfCamera() { return std::asin(camera().getDirection()[2]); }

    ManualClock mClock;
    TestEngine mEngine;
    TouchFeed mFeed;
    QxRefPtr<QxVisual> mGround;
    Trackball* mTrackball;
};

std::string element(const std::string& attributes)
{
    return "<simpleTrackballManipulator " + attributes + "/>";
}

} // namespace

TEST(TrackballManipulator, ConfigurationFromTheElement)
{
    const float pi = 3.14159265f;
    struct Case
    {
        const char* what;
        std::string element;
        std::vector<Trackball::Feature> features;
        float minPitch, maxPitch;
        bool anchored;
        QxVec3f anchor;
        float minRadius, maxRadius;
        int dragModel;
    };
    const Case cases[] = {
        {"no element: nothing on, pitch free", "", {}, -pi, pi, false, QxVec3f(), 0, 0, 0},
        {"an element without attributes", element(""), {}, -pi / 2, pi / 2, false, QxVec3f(), 0, 0, 0},
        {"features listed, unknown names ignored",
         element("features=\"ePinch, eTrackball,eBogus,edoubletap\" minPitch=\"-30\" maxPitch=\"60\" "
                 "dragModel=\"terrain\""),
         {Trackball::ePinch, Trackball::eTrackball},
         -pi / 6,
         pi / 3,
         false,
         QxVec3f(),
         0,
         0,
         1},
        {"a fixed anchor without radii guards from -1 to 1e8",
         element("fixedAnchor=\"(10, 20, 0)\" dragModel=\"moon\""),
         {},
         -pi / 2,
         pi / 2,
         true,
         QxVec3f(10, 20, 0),
         -1.0f,
         1e8f,
         2},
        {"a fixed anchor with radii",
         element("fixedAnchor=\"(1,2,3)\" minTrackballRadius=\"5\" "
                 "maxTrackballRadius=\"50\""),
         {},
         -pi / 2,
         pi / 2,
         true,
         QxVec3f(1, 2, 3),
         5.0f,
         50.0f,
         0},
        {"a ')' before the '(' is no anchor",
         element("fixedAnchor=\"1, 2) (3\""),
         {},
         -pi / 2,
         pi / 2,
         false,
         QxVec3f(),
         0,
         0,
         0},
    };
    for (const Case& c : cases) {
        Rig rig(c.element);
        const Trackball& trackball = *rig.mTrackball;
        for (unsigned f = 0; f < Trackball::eFeatureCount; ++f) {
            const bool expected =
                std::find(c.features.begin(), c.features.end(), Trackball::Feature(f)) != c.features.end();
            EXPECT_EQ(trackball.hasFeature(Trackball::Feature(f)), expected) << c.what << ", feature " << f;
        }
        EXPECT_NEAR(trackball.getMinPitch(), c.minPitch, 1e-5f) << c.what;
        EXPECT_NEAR(trackball.getMaxPitch(), c.maxPitch, 1e-5f) << c.what;
        EXPECT_EQ(trackball.hasFixedAnchor(), c.anchored) << c.what;
        EXPECT_EQ(trackball.getDragModel(), c.dragModel) << c.what;
        ASSERT_EQ(trackball.getDistanceGuard() != nullptr, c.anchored) << c.what;
        if (c.anchored) {
            expectVec(trackball.getFixedAnchor(), c.anchor, c.what);
            expectVec(trackball.getDistanceGuard()->getCentre(), c.anchor, c.what);
            EXPECT_FLOAT_EQ(trackball.getDistanceGuard()->getMinimumDistance(), c.minRadius) << c.what;
            EXPECT_FLOAT_EQ(trackball.getDistanceGuard()->getMaximumDistance(), c.maxRadius) << c.what;
        }
        EXPECT_EQ(trackball.getName(), "QxSimpleTrackballManipulator");
    }
}

TEST(TrackballManipulator, GuardBoxKeepsTheFixedAnchorInside)
{
    Rig rig(element("minFixedAnchorBoxGuard=\"(-10, -10, 0)\" maxFixedAnchorBoxGuard=\"(10, 10, 5)\" "
                    "fixedAnchor=\"(0, 0, 0)\""));
    ASSERT_NE(rig.mTrackball->getGuardBox(), nullptr);
    rig.mTrackball->setFixedAnchor(QxVec3f(30, -4, 9));
    expectVec(rig.mTrackball->getFixedAnchor(), QxVec3f(10, -4, 5), "the anchor");
    expectVec(rig.mTrackball->getDistanceGuard()->getCentre(), QxVec3f(10, -4, 5), "the guard's centre");
}

TEST(TrackballManipulator, ActivationKeepsTheCameraAndTakesItsPitch)
{
    Rig rig;
    expectVec(rig.camera().getPosition(), QxVec3f(0, -100, 100), "position");
    expectVec(rig.camera().getDirection(), QxVec3f(0, std::sqrt(0.5f), -std::sqrt(0.5f)), "direction");
    EXPECT_NEAR(rig.mTrackball->getPitch(), -0.785398f, 1e-4f);
    EXPECT_FALSE(rig.update(16)) << "no speed, no spin, no glide: the update moves nothing";
}

// The pitch advances by the frame time times the speed, at most 1 radian an update, up to the limit.
TEST(TrackballManipulator, PitchSpeedStepsUpToTheLimit)
{
    Rig rig(element("minPitch=\"-30\" maxPitch=\"60\""));
    // The camera looked down 45 degrees; the limit holds it at 30.
    EXPECT_NEAR(rig.mTrackball->getPitch(), -0.523599f, 1e-4f);
    rig.mTrackball->setPitchSpeed(10.0f);
    EXPECT_FALSE(rig.update(0)) << "the first update has no frame time";
    const float expected[] = {-0.523599f + 1.0f, 1.047198f};
    for (float pitch : expected) {
        EXPECT_TRUE(rig.update(500));
        EXPECT_NEAR(rig.mTrackball->getPitch(), pitch, 1e-4f);
        EXPECT_NEAR(rig.pitchOfCamera(), pitch, 1e-3f) << "the camera follows";
    }
    EXPECT_FALSE(rig.update(500)) << "held at the limit";
    EXPECT_NEAR(rig.pitchOfCamera(), 1.047198f, 1e-3f);
}

TEST(TrackballManipulator, VerticalSpeedGrowsWithHeightAboveTwoThousand)
{
    struct Case
    {
        float height;
        float scale; // 0 keeps the default 500: a scale that divides by zero is refused
        float step;
    };
    const Case cases[] = {
        {3000.0f, 500.0f, 25.0f}, {1000.0f, 500.0f, 5.0f}, {3000.0f, 0.0f, 25.0f}, {2000.0f, 500.0f, 5.0f}};
    for (const Case& c : cases) {
        Rig rig;
        rig.camera().setPosition(QxVec3f(0, -100, c.height));
        rig.mTrackball->activate();
        rig.mTrackball->setAltitudeScale(c.scale);
        rig.mTrackball->setVerticalSpeed(1.0f);
        rig.update(0);
        EXPECT_TRUE(rig.update(100));
        EXPECT_NEAR(rig.camera().getPosition()[2], c.height + c.step, 1e-2f) << "from " << c.height;
        EXPECT_TRUE(rig.update(100));
        EXPECT_TRUE(std::isfinite(rig.camera().getPosition()[2])) << "from " << c.height;
    }
}

// Without features one finger still orbits about the ground point at the middle of the window; two fingers
// and double taps do nothing.
TEST(TrackballManipulator, WithoutFeaturesOnlyTheOneFingerOrbitMoves)
{
    Rig rig;
    const QxVec3f pivot(0, 0, 0);
    rig.gesture({{QxVec2f(0.5f, 0.5f)}, {QxVec2f(0.6f, 0.5f)}, {QxVec2f(0.7f, 0.5f)}});
    const QxVec3f position = rig.camera().getPosition();
    EXPECT_NEAR((position - pivot).length(), 141.421f, 0.01f) << "the orbit keeps the distance";
    EXPECT_GT(std::fabs(position[0]), 10.0f) << "and turns about the pivot";
    expectVec(rig.camera().getDirection(), (pivot - position) / (pivot - position).length(), "still looks at it");

    const QxVec3f before = rig.camera().getPosition();
    rig.gesture({{QxVec2f(0.4f, 0.5f), QxVec2f(0.6f, 0.5f)},
                 {QxVec2f(0.3f, 0.5f), QxVec2f(0.7f, 0.5f)},
                 {QxVec2f(0.2f, 0.5f), QxVec2f(0.8f, 0.5f)}});
    rig.mFeed.send(QxInputEvent::eSynthDoubleClick, {QxVec2f(0.5f, 0.5f)});
    expectVec(rig.camera().getPosition(), before, "two fingers and a double tap");
    EXPECT_EQ(rig.set().getCurrentIndex(), 5u);
}

// The two-finger gesture is classified at its first move by the features: fingers moving apart along
// their line pinch towards the ground between them, fingers moving together do not.
TEST(TrackballManipulator, TwoFingerClassification)
{
    const std::vector<std::vector<QxVec2f>> apart = {{QxVec2f(0.4f, 0.5f), QxVec2f(0.6f, 0.5f)},
                                                     {QxVec2f(0.35f, 0.5f), QxVec2f(0.65f, 0.5f)},
                                                     {QxVec2f(0.3f, 0.5f), QxVec2f(0.7f, 0.5f)}};
    const std::vector<std::vector<QxVec2f>> together = {{QxVec2f(0.4f, 0.5f), QxVec2f(0.6f, 0.5f)},
                                                        {QxVec2f(0.4f, 0.55f), QxVec2f(0.6f, 0.55f)},
                                                        {QxVec2f(0.4f, 0.6f), QxVec2f(0.6f, 0.6f)}};
    struct Case
    {
        const char* features;
        const std::vector<std::vector<QxVec2f>>& steps;
        int mode;
        bool moves;
    };
    const Case cases[] = {
        {"eMultiTouch,ePinch,eTrackball", apart, Trackball::ePinchMode, true},
        {"eMultiTouch,ePinch,eTrackball", together, Trackball::eUndecided, false},
        {"eMultiTouch,ePinch", apart, Trackball::ePinchMode, true},
        {"eMultiTouch,ePinch", together, Trackball::eUndecided, false},
        {"eMultiTouch,eTrackball", apart, Trackball::eTrackballMode, false},
        {"eMultiTouch,ePanning,ePinch", together, Trackball::ePanMode, true},
        {"ePinch,eTrackball", apart, Trackball::eUndecided, false},
    };
    for (const Case& c : cases) {
        Rig rig(element(std::string("features=\"") + c.features + "\""));
        const std::vector<std::vector<QxVec2f>>& steps = c.steps;
        rig.mFeed.send(QxInputEvent::eTouchPointPress, steps[0]);
        for (size_t i = 1; i < steps.size(); ++i)
            rig.mFeed.send(QxInputEvent::eTouchPointMove, steps[i]);
        EXPECT_EQ(rig.mTrackball->getTwoFingerMode(), c.mode) << c.features << ", " << (&steps == &apart);
        const bool moved = (rig.camera().getPosition() - QxVec3f(0, -100, 100)).length() > 1e-3f;
        EXPECT_EQ(moved, c.moves) << c.features << ", " << (&steps == &apart);
        rig.mFeed.send(QxInputEvent::eTouchPointRelease, steps.back());
        EXPECT_EQ(rig.mTrackball->getTwoFingerMode(), Trackball::eUndecided) << "cleared with the fingers";
    }
}

TEST(TrackballManipulator, PinchHalvesTheDistanceWhenTheSpreadDoubles)
{
    Rig rig(element("features=\"eMultiTouch,ePinch\""));
    // Classified at the first move, which measures the spread of 0.2.
    rig.gesture({{QxVec2f(0.45f, 0.5f), QxVec2f(0.55f, 0.5f)},
                 {QxVec2f(0.4f, 0.5f), QxVec2f(0.6f, 0.5f)},
                 {QxVec2f(0.3f, 0.5f), QxVec2f(0.7f, 0.5f)}});
    expectVec(rig.camera().getPosition(), QxVec3f(0, -50, 50), "half way to the origin", 0.05f);
}

// The first pan step whose midpoint ray points upwards is skipped; the next one pans.
TEST(TrackballManipulator, PanSkipsAnUpwardRay)
{
    Rig rig(element("features=\"eMultiTouch,ePanning\""));
    // Looking level: the upper half of the window looks up.
    rig.camera().setOrientation(QxVec3f(0, 1, 0), QxVec3f(0, 0, 1), QxVec3f(1, 0, 0));
    rig.mFeed.send(QxInputEvent::eTouchPointPress, {QxVec2f(0.4f, 0.2f), QxVec2f(0.6f, 0.2f)});
    rig.mFeed.send(QxInputEvent::eTouchPointMove, {QxVec2f(0.5f, 0.2f), QxVec2f(0.7f, 0.2f)});
    EXPECT_EQ(rig.mTrackball->getTwoFingerMode(), Trackball::ePanMode);
    expectVec(rig.camera().getPosition(), QxVec3f(0, -100, 100), "an upward ray pans nothing");
    EXPECT_FALSE(rig.mTrackball->hasFixedAnchor());

    rig.mFeed.send(QxInputEvent::eTouchPointMove, {QxVec2f(0.5f, 0.8f), QxVec2f(0.7f, 0.8f)});
    rig.mFeed.send(QxInputEvent::eTouchPointMove, {QxVec2f(0.6f, 0.8f), QxVec2f(0.8f, 0.8f)});
    EXPECT_TRUE(rig.mTrackball->hasFixedAnchor());
    const QxVec3f moved = rig.camera().getPosition() - QxVec3f(0, -100, 100);
    EXPECT_GT(std::fabs(moved[0]), 1.0f) << "a sideways motion pans sideways";
    EXPECT_NEAR(moved[1], 0.0f, 1e-3f);
    EXPECT_TRUE(std::isfinite(moved[2]));
}

// A double tap flies half-way to the tapped ground point in half a second, then hands the camera back.
TEST(TrackballManipulator, DoubleTapFliesHalfWay)
{
    Rig rig(element("features=\"eDoubleTap\""));
    rig.mFeed.send(QxInputEvent::eSynthDoubleClick, {QxVec2f(0.5f, 0.5f)});
    EXPECT_EQ(rig.set().getCurrentIndex(), QxInterpolationManipulator::mscSlot);
    rig.update(0);
    rig.update(600);
    expectVec(rig.camera().getPosition(), QxVec3f(0, -50, 50), "half way");
    expectVec(rig.camera().getDirection(), QxVec3f(0, std::sqrt(0.5f), -std::sqrt(0.5f)), "looking at it");
    EXPECT_EQ(rig.set().getCurrentManipulator(), rig.mTrackball);
}

// Tapping straight down: the world's up is parallel to the flight's direction and cannot be its up.
TEST(TrackballManipulator, DoubleTapStraightDownHasAnEndOrientation)
{
    Rig rig(element("features=\"eDoubleTap\""));
    rig.camera().setOrientation(QxVec3f(0, 0, -1), QxVec3f(0, 1, 0), QxVec3f(1, 0, 0));
    rig.mFeed.send(QxInputEvent::eSynthDoubleClick, {QxVec2f(0.5f, 0.5f)});
    auto* flight = dynamic_cast<QxInterpolationManipulator*>(rig.set().getManipulator(3));
    ASSERT_NE(flight, nullptr);
    const QxQuatf end = flight->getFollower().mPath.mEndOrientation;
    for (float component : {end.x(), end.y(), end.z(), end.w()})
        EXPECT_TRUE(std::isfinite(component)) << "the flight ends in an orientation";
    rig.update(0);
    rig.update(600);
    expectVec(rig.camera().getPosition(), QxVec3f(0, -100, 50), "half way down");
    EXPECT_EQ(rig.set().getCurrentManipulator(), rig.mTrackball);
    expectVec(rig.camera().getDirection(), QxVec3f(0, 0, -1), "still looking down, handed back");
}

// A one-finger orbit that runs into the lower pitch limit (level) stops turning the pitch there, and its
// spin after the release keeps the camera level: the coasting pitch speed is the change the orbit made, which
// points at the limit, not away from it.
TEST(TrackballManipulator, AnOrbitHeldAtThePitchLimitSpinsOnWithoutTurningBack)
{
    Rig rig(element("features=\"eSpinInertia\""));
    // Up past level (45 degrees of pitch in three steps of 18, after the first move that takes hold) and to
    // the side, which turns the heading.
    rig.gesture({{QxVec2f(0.5f, 0.5f)},
                 {QxVec2f(0.52f, 0.4f)},
                 {QxVec2f(0.54f, 0.3f)},
                 {QxVec2f(0.56f, 0.2f)},
                 {QxVec2f(0.58f, 0.1f)}});
    EXPECT_NEAR(rig.camera().getDirection()[2], 0.0f, 1e-4f) << "held at level";
    const QxVec3f released = rig.camera().getDirection();
    int spins = 0;
    while (rig.update(16) && spins < 200) {
        ++spins;
        EXPECT_NEAR(rig.camera().getDirection()[2], 0.0f, 1e-4f) << "still level after " << spins << " updates";
    }
    EXPECT_GT(spins, 5) << "the orbit spun on";
    EXPECT_LT(released.dot(rig.camera().getDirection()), 0.99f) << "turning the heading";
}

// With "eInertia" a one-finger drag glides on after the finger lifts: the camera keeps moving the way the
// orbit last took it, by shorter steps each update, without turning, until it rests; a new touch stops it.
// Without the feature the camera stops with the finger.
TEST(TrackballManipulator, InertiaCarriesAOneFingerDragOn)
{
    const std::vector<std::vector<QxVec2f>> sideways = {
        {QxVec2f(0.5f, 0.5f)}, {QxVec2f(0.55f, 0.5f)}, {QxVec2f(0.6f, 0.5f)}, {QxVec2f(0.65f, 0.5f)}};
    for (bool inertia : {false, true}) {
        SCOPED_TRACE(inertia ? "with inertia" : "without");
        // The engine's clock starts with the rig's, so that its seconds keep their precision as floats.
        struct ElapsedFromHere
        {
            ~ElapsedFromHere() { qxGetTimeOfDay(); }
        } restore;
        Rig rig(element(inertia ? "features=\"eInertia\"" : ""));
        qxGetTimeOfDay();
        rig.gesture(sideways);
        QxVec3f before = rig.camera().getPosition();
        const QxVec3f dragged = before - QxVec3f(0, -100, 100);
        ASSERT_GT(dragged.length(), 10.0f) << "the drag orbited";
        const QxVec3f direction = rig.camera().getDirection();
        float lastStep = std::numeric_limits<float>::infinity();
        int glides = 0;
        while (rig.update(16)) {
            ASSERT_LT(++glides, 200) << "the glide never ends";
            const QxVec3f now = rig.camera().getPosition();
            const float step = (now - before).length();
            EXPECT_LE(step, lastStep) << "slowing down, update " << glides;
            expectVec(rig.camera().getDirection(), direction, "not turning");
            lastStep = step;
            before = now;
        }
        if (!inertia) {
            EXPECT_EQ(glides, 0);
            continue;
        }
        EXPECT_GT(glides, 2);
        const QxVec3f glided = before - (QxVec3f(0, -100, 100) + dragged);
        EXPECT_GT(glided.length(), 0.1f);
        EXPECT_GT(glided.dot(dragged), 0.0f) << "the way the drag went";

        // Again, and a press half-way stops the glide.
        rig.gesture(sideways);
        const QxVec3f lifted = rig.camera().getPosition();
        ASSERT_TRUE(rig.update(16));
        ASSERT_GT((rig.camera().getPosition() - lifted).length(), 0.1f) << "gliding";
        rig.mFeed.send(QxInputEvent::eTouchPointPress, {QxVec2f(0.5f, 0.5f)});
        const QxVec3f held = rig.camera().getPosition();
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(rig.update(16));
        expectVec(rig.camera().getPosition(), held, "held by the new touch");
    }
}
