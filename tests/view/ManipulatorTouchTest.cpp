#include "support/EglDevice.h"
#include "support/SampleVenueView.h"

#include "application/QxApplicationImpl.h"
#include "application/QxEngineContextImpl.h"
#include "application/QxManipulatorFactory.h"
#include "application/QxViewer.h"
#include "camera/ManipulatorTestSupport.h"
#include "camera/QxCamera2.h"
#include "manipulators/QxISimpleGestureManipulatorListener.h"
#include "manipulators/QxManipulator.h"
#include "map/QxMapData.h"
#include "map/QxMapDatabases.h"
#include "map/QxMapModuleImpl.h"
#include "scene/QxICamera.h"
#include "view/QxEAGLView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Pose
{
    QxVec3f mPosition, mDirection, mUp, mRight;
};

bool samePose(const Pose& a, const Pose& b)
{
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a.mPosition[i] - b.mPosition[i]) > 1e-3f ||
            std::fabs(a.mDirection[i] - b.mDirection[i]) > 1e-4f || std::fabs(a.mUp[i] - b.mUp[i]) > 1e-4f)
            return false;
    return true;
}

std::string describe(const Pose& p)
{
    std::ostringstream text;
    text << "at " << p.mPosition[0] << " " << p.mPosition[1] << " " << p.mPosition[2] << " looking "
         << p.mDirection[0] << " " << p.mDirection[1] << " " << p.mDirection[2] << " up " << p.mUp[0] << " "
         << p.mUp[1] << " " << p.mUp[2];
    return text.str();
}

class GestureLog : public QxApplication::QxISimpleGestureManipulatorListener
{
public:
    void onPinchGesture(int, float, float) override { mLog.push_back("pinch"); }
    void onDragGesture(int, int fingers, float, float) override
    {
        mLog.push_back("drag " + std::to_string(fingers));
    }
    void onTapGesture(float, float) override { mLog.push_back("tap"); }
    void onDoubleTapGesture(float, float) override { mLog.push_back("double tap"); }
    std::vector<std::string> mLog;
};

// The product's engine view on OpenGL ES 2 with the sample venue loaded, on an engine clock the test moves:
// touches go in as the host's touch handlers get them, and every frame is a real one.
class ManipulatorTouch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_EGL_DEVICE();
        mView.startAnimation();
        mApplication = static_cast<QxApplication::QxApplicationImpl*>(mView.getApplication());
        ASSERT_NE(mApplication, nullptr);
        QxEngine::QxIEngine& engine = *mApplication->getEngine();
        ASSERT_TRUE(loadSample(mView, engine));
        mStart = pose();
        // A shop of the top floor: the middle of the view looks down the atrium, where no floor is.
        auto* module = dynamic_cast<QxMapModule::QxMapModuleImpl*>(mApplication->getMapModule());
        ASSERT_NE(module, nullptr);
        const QxMapData& data = module->getMapDatabases().getMapData();
        const std::string shop = placeNamed(data, "Pizzeria Napoli");
        ASSERT_FALSE(shop.empty());
        double x = 0, y = 0, depth = 0;
        engine.getLayoutManager()->worldToScreen(data.mPoints.at(data.mPointsByPlace.at(shop).front()).mPosition,
                                                 &x, &y, &depth);
        ASSERT_TRUE(x > 0.1 && x < 0.9 && y > 0.1 && y < 0.9) << x << " " << y;
        mShopX = x * 320.0;
        mShopY = (1.0 - y) * 240.0;
    }

    QxCamera2& camera() { return *mApplication->getEngineContext()->getViewer()->getCamera(); }
    QxManipulatorFactory& manipulators() { return *mApplication->getManipulatorFactory(); }
    Pose pose()
    {
        return {camera().getPosition(), camera().getDirection(), camera().getUp(), camera().getRight()};
    }

    // Back at the start pose, with `name` current and taking that pose as its own.
    void startWith(const std::string& name)
    {
        ASSERT_TRUE(manipulators().selectManipulator("animation"));
        camera().setPosition(mStart.mPosition);
        camera().setOrientation(mStart.mDirection, mStart.mUp, mStart.mRight);
        ASSERT_TRUE(manipulators().selectManipulator(name));
        frames(2);
        const Pose p = pose();
        ASSERT_TRUE(samePose(p, mStart))
            << name << " moved the camera on selection: " << describe(p) << " from " << describe(mStart);
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            mClock.advanceMilliseconds(16);
            mView.getDisplayLink()->tick();
        }
    }

    // One finger across the middle of the view, in small steps as a hand moves.
    void drag()
    {
        mView.touchesBegan({{160, 120}});
        for (int step = 1; step <= 6; ++step) {
            frames(1);
            mView.touchesMoved({{160.0 + 10 * step, 120.0 + 5 * step}});
        }
        frames(1);
        mView.touchesEnded({{220, 150}});
        frames(30);
    }

    void doubleTap(double x, double y)
    {
        for (int i = 0; i < 2; ++i) {
            mView.touchesBegan({{x, y}});
            mClock.advanceMilliseconds(40);
            mView.touchesEnded({{x, y}});
            mClock.advanceMilliseconds(60);
        }
    }

    ManualClock mClock;
    QxEAGLView mView{platform::Rect{{0, 0}, {320, 240}}};
    QxApplication::QxApplicationImpl* mApplication = nullptr;
    Pose mStart;
    // Where the shop shows, in view points.
    double mShopX = 0, mShopY = 0;
};

} // namespace

// Each camera manipulator, selected by its name, moves the camera under a one-finger drag; the animation
// manipulator leaves touches alone and the gesture manipulator only reports them.
TEST_F(ManipulatorTouch, EveryManipulatorSelectedByNameAnswersADrag)
{
    struct Case
    {
        const char* name;
        bool moves;
    };
    const Case cases[] = {{"3D", true},         {"2D", true},
                          {"Old2D", true},      {"simpleTrackball", true},
                          {"animation", false}, {"simpleGesture", false}};
    for (const Case& c : cases) {
        startWith(c.name);
        drag();
        EXPECT_EQ(!samePose(pose(), mStart), c.moves) << c.name;
        EXPECT_EQ(manipulators().getCurrentManipulatorName(), c.name);
    }

    QxEngine::QxRefPtr<GestureLog> gestures(new GestureLog);
    manipulators().getManipulator("simpleGesture")->setListener(gestures);
    startWith("simpleGesture");
    drag();
    doubleTap(100, 100);
    frames(2);
    ASSERT_FALSE(gestures->mLog.empty());
    EXPECT_EQ(gestures->mLog.front(), "drag 1");
    EXPECT_EQ(gestures->mLog.back(), "double tap");
    EXPECT_TRUE(samePose(pose(), mStart));
}

// A two-finger pinch through the view moves the first-person camera; a double tap on the venue flies towards
// the tapped point under a flight of its own, which hands the camera back without a name, and "3D" takes it
// up again from there.
TEST_F(ManipulatorTouch, TheFirstPersonManipulatorPinchesAndFliesToADoubleTap)
{
    startWith("3D");
    const double x = mShopX, y = mShopY;
    mView.touchesBegan({{x - 20, y}, {x + 20, y}});
    for (int step = 1; step <= 5; ++step) {
        frames(1);
        mView.touchesMoved({{x - 20 - 5 * step, y}, {x + 20 + 5 * step, y}});
    }
    mView.touchesEnded({{x - 45, y}, {x + 45, y}});
    frames(30);
    EXPECT_FALSE(samePose(pose(), mStart)) << "the pinch " << describe(pose());

    startWith("3D");
    const float before = camera().getPosition()[2];
    doubleTap(x, y);
    frames(1);
    EXPECT_EQ(manipulators().getCurrentManipulatorName(), "") << "a flight is under way";
    frames(300);
    EXPECT_EQ(manipulators().getCurrentManipulatorName(), "");
    const Pose landed = pose();
    EXPECT_FALSE(samePose(landed, mStart));
    EXPECT_LT(camera().getPosition()[2], before) << "closer to the venue below";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::isfinite(landed.mDirection[i]) && std::isfinite(landed.mUp[i]));

    ASSERT_TRUE(manipulators().selectManipulator("3D"));
    EXPECT_EQ(manipulators().getCurrentManipulatorName(), "3D");
    frames(2);
    EXPECT_TRUE(samePose(pose(), landed)) << "taken up where the flight ended";
    drag();
    EXPECT_FALSE(samePose(pose(), landed)) << "and it answers touches again";
}
