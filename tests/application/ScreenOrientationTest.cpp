#include "application/QxScreenOrientation.h"
#include "camera/QxCamera2.h"
#include "clock/QxClock.h"
#include "clock/QxTimeHelpers.h"
#include "support/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>

using QxEngine::QxScreenOrientation;
using QxEngine::QxViewer;

namespace {

// The engine clock at a set time, with the engine's start at 0.
class SetClock
{
public:
    SetClock()
    {
        QxClock::setSource(&read);
        set(0.0);
        qxGetTimeOfDay();
    }
    ~SetClock()
    {
        QxClock::setSource(nullptr);
        qxGetTimeOfDay();
    }
    static void set(double seconds) { sMicroseconds = int64_t(std::llround(seconds * 1e6)); }

private:
    static QxClock::Time read() { return QxClock::Time{sMicroseconds / 1000000, sMicroseconds % 1000000}; }
    static inline int64_t sMicroseconds = 0;
};

} // namespace

TEST(ScreenOrientation, TheScreenTurnsWithTheDeviceAtMostTwiceASecond)
{
    SetClock clock;
    ConfiguredViewer configured("");
    QxViewer& viewer = configured.viewer;
    QxScreenOrientation& orientation = *viewer.getScreenOrientation();
    ASSERT_EQ(configured.setUp(), 0);
    viewer.updateProjection(300, 200);
    struct Case
    {
        double time;
        bool landscape;
        bool side;
        unsigned expected;
    };
    const Case cases[] = {
        {100.0, true, true, 2},
        // Within half a second of the last change: ignored.
        {100.3, false, false, 2},
        {101.0, true, false, 4},
        // The same pair again: ignored.
        {102.0, true, false, 4},
        {103.0, false, false, 0},
    };
    for (const Case& c : cases) {
        SetClock::set(c.time);
        viewer.update();
        orientation.deviceOrientation(c.landscape, c.side);
        EXPECT_EQ(viewer.getScreen().mOrientation, c.expected) << c.time;
    }
    // A point on a screen turned to mode 2 turns with it.
    orientation.setOrientationIndex(1);
    ASSERT_EQ(viewer.getScreen().mOrientation, 2u);
    float x = 10.0f;
    float y = 20.0f;
    orientation.mapTouchPoint(x, y, 300.0f, 200.0f);
    EXPECT_EQ(x, 20.0f);
    EXPECT_EQ(y, 290.0f);
    orientation.setOrientationIndex(3);
    x = 10.0f;
    y = 20.0f;
    orientation.mapTouchPoint(x, y, 300.0f, 200.0f);
    EXPECT_EQ(x, 180.0f);
    EXPECT_EQ(y, 10.0f);
}

// A turn lasts a second of frame time; a turn during a turn lasts as long as the running one had run. The
// frame at or after the end is the last of the transition.
TEST(ScreenOrientation, TransitionsEndOnTheFrameClockAndTurnsWithinThemTakeWhatHadRun)
{
    double now = 10.0;
    int turns = 0;
    QxScreenOrientation orientation([&] { return now; }, [&] { ++turns; });
    orientation.setSize(300, 200);
    // Without a list of modes nothing turns.
    orientation.nextOrientation();
    EXPECT_EQ(turns, 0);
    EXPECT_FALSE(orientation.takeTransitionFrame());

    orientation.setDefaultModes();
    struct Case
    {
        double time;
        // Turn at that time, else take a frame.
        bool turn;
        bool transitionFrame;
        unsigned mode;
    };
    const Case cases[] = {
        {10.0, true, false, 2},  {10.5, false, true, 2}, {11.0, false, true, 2},
        {11.1, false, false, 2}, {20.0, true, false, 0}, {20.25, true, false, 4},
        {20.4, false, true, 4},  {20.5, false, true, 4}, {20.51, false, false, 4},
    };
    int expectedTurns = 0;
    for (const Case& c : cases) {
        now = c.time;
        if (c.turn) {
            orientation.nextOrientation();
            ++expectedTurns;
        } else {
            EXPECT_EQ(orientation.takeTransitionFrame(), c.transitionFrame) << c.time;
        }
        EXPECT_EQ(orientation.getScreen().mOrientation, c.mode) << c.time;
        EXPECT_EQ(orientation.getScreen().mWidth, 300u) << c.time;
        EXPECT_EQ(turns, expectedTurns) << c.time;
    }

    // Choosing a mode by index turns at once, without a transition; indices past the list are ignored.
    orientation.setOrientationIndex(1);
    orientation.setOrientationIndex(4);
    orientation.setOrientationIndex(-1);
    EXPECT_EQ(orientation.getOrientationIndex(), 1);
    EXPECT_EQ(orientation.getScreen().mOrientation, 2u);
    EXPECT_FALSE(orientation.takeTransitionFrame());
    EXPECT_EQ(turns, expectedTurns);
}

// While the screen turns the viewer draws with the full depth range, not with the range of the last cull.
TEST(ScreenOrientation, FramesOfATurnDrawTheFullDepthRange)
{
    SetClock clock;
    ConfiguredViewer configured("");
    QxViewer& viewer = configured.viewer;
    ASSERT_EQ(configured.setUp(), 0);
    viewer.updateProjection(400, 300);
    const QxCamera2::Frustum& frustum = viewer.getCamera()->getFrustum();
    // Nothing visible: the cull's range is the minimum near and the largest ratio from it.
    const float culledFar = viewer.getMinimumNear() * viewer.getFarToNearRatio();
    const float fullFar = viewer.getMaximumFar();
    ASSERT_NE(culledFar, fullFar);

    struct Case
    {
        double time;
        bool turn;
        float farAfterUpdate;
        float farAfterDraw;
    };
    const Case cases[] = {
        {50.0, false, culledFar, culledFar},
        {50.1, true, fullFar, fullFar},
        {50.6, false, culledFar, fullFar},
        // The last frame of the transition still draws the full range, the next one no more.
        {51.1, false, culledFar, fullFar},
        {51.2, false, culledFar, culledFar},
    };
    for (const Case& c : cases) {
        SetClock::set(c.time);
        viewer.update();
        if (c.turn)
            viewer.getScreenOrientation()->nextOrientation();
        EXPECT_FLOAT_EQ(frustum[QxCamera2::eFar], c.farAfterUpdate) << c.time;
        viewer.draw();
        viewer.endFrame();
        EXPECT_FLOAT_EQ(frustum[QxCamera2::eFar], c.farAfterDraw) << c.time;
    }
}
