/*
 * Plays whole touch gestures into a simple gesture manipulator and compares its reports, logged as
 * text, with the expected lines. GestureRig's send() advances a clock, stamps and links the event
 * and passes it to the manipulator set, which hands it to its current manipulator; the reports end
 * up in RecordingListener's log, which sendAll() clears first and returns. Window and listener
 * therefore have to be set before the touches are sent.
 */
#include "camera/QxInputEvent.h"
#include "manipulators/QxISimpleGestureManipulatorListener.h"
#include "manipulators/QxManipulatorSet.h"
#include "manipulators/QxSimpleGestureManipulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Type = QxInputEvent::Type;
constexpr Type ePress = QxInputEvent::eTouchPointPress;
constexpr Type eMove = QxInputEvent::eTouchPointMove;
constexpr Type eRelease = QxInputEvent::eTouchPointRelease;
constexpr Type eClick = QxInputEvent::eSynthClick;
constexpr Type eDoubleClick = QxInputEvent::eSynthDoubleClick;

QxVec2f p(float x, float y)
{
    return QxVec2f(x, y);
}

// Rounded to thousandths (float noise of the normalised coordinates aside), "-0" written as "0"; a value
// that is not finite shows as "nan" or "inf".
std::string number(float value)
{
    std::ostringstream text;
    // Adding 0.0f turns a negative zero into a positive one, so an unmoved axis with a flipped
    // sign still matches "0".
    text << std::round(value * 1000.0f) / 1000.0f + 0.0f;
    return text.str();
}

// Logs every report: "drag <state> <fingers> <dx> <dy>", "pinch <state> <spread> <speed>", "tap <x> <y>" and
// "double tap <x> <y>".
class RecordingListener : public QxApplication::QxISimpleGestureManipulatorListener
{
public:
    void onPinchGesture(int state, float spread, float speed) override
    {
        mLog.push_back("pinch " + std::to_string(state) + " " + number(spread) + " " + number(speed));
    }
    void onDragGesture(int state, int fingerCount, float dx, float dy) override
    {
        mLog.push_back("drag " + std::to_string(state) + " " + std::to_string(fingerCount) + " " + number(dx) +
                       " " + number(dy));
    }
    void onTapGesture(float x, float y) override { mLog.push_back("tap " + number(x) + " " + number(y)); }
    void onDoubleTapGesture(float x, float y) override
    {
        mLog.push_back("double tap " + number(x) + " " + number(y));
    }

    std::vector<std::string> mLog;
};

// One touch event: its type, its points, and the milliseconds since the event before.
struct Touch
{
    Type type;
    std::vector<QxVec2f> points;
    double milliseconds = 10.0;
};

// A gesture manipulator current in slot 6 of a set of its own, fed events stamped as the engine context
// stamps them (a time and the window's size) and linked as the touch normaliser links them.
class GestureRig
{
public:
    GestureRig()
    {
        mGesture = new QxSimpleGestureManipulator();
        mSet.setManipulator(6, mGesture);
        mSet.setCurrentManipulator(6);
        mListener = new RecordingListener();
        mGesture->setListener(mListener);
    }

    void send(const Touch& touch)
    {
        mTime += touch.milliseconds / 1000.0;
        QxRefPtr<QxInputEvent> event(new QxInputEvent(touch.type));
        for (const QxVec2f& point : touch.points)
            event->addTouchPoint(point[0], point[1]);
        event->mTime = mTime;
        event->mWindowState = mWindow;
        if (touch.type == ePress || touch.type == eRelease || touch.type == eMove) {
            // An event holds its predecessor by reference; cutting the older link keeps the chain
            // one step deep, where otherwise all earlier touches would stay alive.
            if (mLastTouch)
                mLastTouch->mPreviousTouchEvent = nullptr;
            event->mPreviousTouchEvent = mLastTouch;
            mLastTouch = event;
        }
        mSet.handleEvent(event.get());
    }
    // Returns a copy with this call's reports only. The clock and the last touch are not reset, so
    // a second call continues the first.
    std::vector<std::string> sendAll(const std::vector<Touch>& touches)
    {
        mListener->mLog.clear();
        for (const Touch& touch : touches)
            send(touch);
        return mListener->mLog;
    }

    QxManipulatorSet mSet;
    QxSimpleGestureManipulator* mGesture = nullptr;
    QxEngine::QxRefPtr<RecordingListener> mListener;
    QxScreenTransform mWindow;

private:
    double mTime = 100.0;
    QxRefPtr<QxInputEvent> mLastTouch;
};

} // namespace

// In the expected lines state 0 opens a gesture, 1 continues it and 2 ends it. A press alone
// reports nothing, and a pinch comes before the drag of the same event. The y axis is flipped: a
// coordinate growing by 0.1 gives a dy of -48.
TEST(GestureManipulator, ReportsGesturesInPixelsWithTheirState)
{
    struct Case
    {
        const char* what;
        std::vector<Touch> touches;
        std::vector<std::string> expected;
        bool expectedPinching;
    };
    // Spread is the fingers' distance, (0.7 - 0.3) * 640 = 256 pixels, and speed is the path of
    // both fingers per millisecond. Where the pinch ends, each finger goes 64 across and 48 up, a
    // path of 80, so the speed is (80 + 80) / 10 = 16 although the spread stays 256. Opposite
    // steps cancel out in the drag, hence 0 0. With equal stamps, plain division would give 128 /
    // 0 and then 0 / 0.
    const Case cases[] = {
        {"one finger: +0.1 across 640 x 480 is 64 right and 48 down; the release ends the drag",
         {{ePress, {p(.5f, .5f)}}, {eMove, {p(.6f, .6f)}}, {eMove, {p(.7f, .6f)}}, {eRelease, {p(.7f, .6f)}}},
         {"drag 0 1 64 -48", "drag 1 1 64 0", "drag 2 1 0 0"},
         false},
        {"two fingers apart: the pinch begins with no speed at the first move after the press, then goes on",
         {{ePress, {p(.4f, .5f)}},
          {ePress, {p(.6f, .5f)}},
          {eMove, {p(.3f, .5f), p(.7f, .5f)}},
          {eMove, {p(.2f, .5f), p(.8f, .5f)}}},
         // Speed: 64 + 64 pixels in 10 ms.
         {"pinch 0 256 0", "drag 0 2 0 0", "pinch 1 384 12.8", "drag 1 2 0 0"},
         true},
        {"a pinch that pauses goes on; moving the same way ends it; then the fingers only drag",
         {{ePress, {p(.4f, .5f)}},
          {ePress, {p(.6f, .5f)}},
          {eMove, {p(.3f, .5f), p(.7f, .5f)}},
          {eMove, {p(.3f, .5f), p(.7f, .5f)}},
          {eMove, {p(.4f, .4f), p(.8f, .4f)}},
          {eMove, {p(.5f, .3f), p(.9f, .3f)}}},
         {"pinch 0 256 0", "drag 0 2 0 0", "pinch 1 256 0", "drag 1 2 0 0", "pinch 2 256 16", "drag 1 2 64 48",
          "drag 1 2 64 48"},
         false},
        {"fingers moving the same way from the start never pinch",
         {{ePress, {p(.4f, .5f)}}, {ePress, {p(.6f, .5f)}}, {eMove, {p(.4f, .6f), p(.6f, .6f)}}},
         {"drag 0 2 0 -48"},
         false},
        {"a pinch step stamped at the same time as the one before has no speed, not an infinite one",
         {{ePress, {p(.4f, .5f)}},
          {ePress, {p(.6f, .5f)}},
          {eMove, {p(.3f, .5f), p(.7f, .5f)}},
          {eMove, {p(.2f, .5f), p(.8f, .5f)}, 0.0},
          {eMove, {p(.2f, .5f), p(.8f, .5f)}, 0.0}},
         {"pinch 0 256 0", "drag 0 2 0 0", "pinch 1 384 0", "drag 1 2 0 0", "pinch 1 384 0", "drag 1 2 0 0"},
         true},
        {"taps and double taps stay in normalised coordinates",
         {{eClick, {p(.25f, .75f)}}, {eDoubleClick, {p(.5f, .125f)}}},
         {"tap 0.25 0.75", "double tap 0.5 0.125"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new rig per case keeps fingers, a running pinch and the clock from carrying over.
        GestureRig rig;
        EXPECT_EQ(rig.sendAll(c.touches), c.expected);
        EXPECT_EQ(rig.mGesture->isPinching(), c.expectedPinching);
    }
}

TEST(GestureManipulator, PixelsComeFromTheEventsWindow)
{
    GestureRig rig;
    // Each event copies this window when sent. 0.1 * 1000 is 100 across; y falls by 0.1, so 0.1 *
    // 500 is 50 up.
    rig.mWindow.set(0, 1000, 500);
    EXPECT_EQ(rig.sendAll({{ePress, {p(.5f, .5f)}}, {eMove, {p(.6f, .4f)}}}),
              (std::vector<std::string>{"drag 0 1 100 50"}));
}

// The same touches go to two rigs: the first has lost its listener and must track the fingers
// without recognising a pinch; the second keeps it and must drop pinch and fingers once it is no
// longer current.
TEST(GestureManipulator, WithoutAListenerOnlyTracksTheFingersAndDeactivationEndsAPinch)
{
    GestureRig rig;
    EXPECT_EQ(rig.mGesture->getName(), "QxSimpleGestureManipulator");
    // The manipulator holds the listener until it is replaced.
    EXPECT_EQ(rig.mListener->getNbReferences(), 2);
    rig.mGesture->setListener(nullptr);
    EXPECT_EQ(rig.mListener->getNbReferences(), 1);
    const std::vector<Touch> pinch = {{ePress, {p(.4f, .5f)}},
                                      {ePress, {p(.6f, .5f)}},
                                      {eMove, {p(.3f, .5f), p(.7f, .5f)}},
                                      {eClick, {p(.5f, .5f)}}};
    EXPECT_TRUE(rig.sendAll(pinch).empty());
    // Both pressed fingers are still down; the click's point does not count as a touch.
    EXPECT_EQ(rig.mGesture->getTrackedTouches().size(), 2u);
    EXPECT_FALSE(rig.mGesture->isPinching());

    GestureRig pinching;
    pinching.sendAll(pinch);
    ASSERT_TRUE(pinching.mGesture->isPinching());
    // The rig put nothing in slot 0. The gesture manipulator stays in slot 6, so it can still be
    // queried after losing its turn.
    pinching.mSet.setCurrentManipulator(0);
    EXPECT_FALSE(pinching.mGesture->isPinching());
    EXPECT_TRUE(pinching.mGesture->getTrackedTouches().empty());
}
