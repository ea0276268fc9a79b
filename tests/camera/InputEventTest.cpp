#include "application/QxEngineContextImpl.h"
#include "camera/ManipulatorTestSupport.h"
#include "manipulators/QxManipulatorSet.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(InputEvent, NewAndCopiedEvents)
{
    QxRefPtr<QxInputEvent> fresh(new QxInputEvent());
    EXPECT_EQ(fresh->mType, QxInputEvent::eNone);
    EXPECT_TRUE(fresh->getTouchPoints().empty());
    EXPECT_EQ(fresh->mWindowState.mWidth, 640u);
    EXPECT_EQ(fresh->mWindowState.mHeight, 480u);
    EXPECT_FALSE(fresh->isConsumed());
    EXPECT_EQ(fresh->getWheelDelta(), 0.0f);
    EXPECT_FALSE(fresh->mPreviousTouchEvent);

    QxRefPtr<QxInputEvent> release(new QxInputEvent(QxInputEvent::eTouchPointRelease));
    release->addTouchPoint(0.25f, 0.75f);
    release->mTime = 12.5;
    release->mPreviousTouchEvent = fresh;
    release->setConsumed();
    // A click is derived from a release as a copy: its own count, the same fields, points of its own.
    QxRefPtr<QxInputEvent> click(new QxInputEvent(*release));
    EXPECT_EQ(click->getRefCount(), 1);
    EXPECT_EQ(release->getRefCount(), 1);
    EXPECT_EQ(click->mType, QxInputEvent::eTouchPointRelease);
    EXPECT_EQ(click->mTime, 12.5);
    EXPECT_TRUE(click->isConsumed());
    EXPECT_EQ(click->mPreviousTouchEvent.get(), fresh.get());
    EXPECT_EQ(fresh->getRefCount(), 3);
    click->getTouchPoints()[0] = QxVec2f(0.5f, 0.5f);
    EXPECT_EQ(release->getTouchPoints()[0], QxVec2f(0.25f, 0.75f));
    click->clearConsumed();
    EXPECT_FALSE(click->isConsumed());

    EXPECT_STREQ(QxInputEvent::getTypeName(QxInputEvent::eTouchPointPress), "eTouchPointPress");
    EXPECT_STREQ(QxInputEvent::getTypeName(QxInputEvent::eTouchCancel), "eTouchCancel");
    EXPECT_STREQ(QxInputEvent::getTypeName(15), "");
}

// The set answers for its current manipulator; a manipulator takes touches and leaves every other event,
// the click included, to the other handlers.
TEST(InputEvent, TheSetHandsEachEventToTheCurrentManipulator)
{
    QxManipulatorSet set;
    auto* first = new RecordingManipulator("first");
    auto* second = new RecordingManipulator("second");
    set.setManipulator(0, first);
    set.setManipulator(1, second);
    TouchFeed feed(set);
    EXPECT_FALSE(feed.send(QxInputEvent::eTouchPointPress, {QxVec2f(.5f, .5f)})) << "no manipulator is current";
    EXPECT_FALSE(feed.mLastEvent->isConsumed());

    set.setCurrentManipulator(0);
    struct Case
    {
        QxInputEvent::Type type;
        std::vector<QxVec2f> points;
        bool expectedAnswer;
        bool expectedConsumed;
        const char* expectedCall; // "" for none
    };
    const Case cases[] = {
        {QxInputEvent::eTouchPointPress, {QxVec2f(.5f, .5f)}, true, true, "single begin"},
        {QxInputEvent::eTouchPointMove, {QxVec2f(.6f, .5f)}, true, true, "move (0.6 0.5) from (0.5 0.5)"},
        {QxInputEvent::eTouchPointRelease, {QxVec2f(.6f, .5f)}, true, true, "single end"},
        {QxInputEvent::eSynthClick, {QxVec2f(.6f, .5f)}, false, false, ""},
        {QxInputEvent::eSynthDoubleClick, {QxVec2f(.6f, .5f)}, false, true, "double tap (0.6 0.5)"},
        {QxInputEvent::eUpdate, {}, false, false, ""},
        {QxInputEvent::eFrame, {}, false, false, ""},
        {QxInputEvent::eWheel, {}, false, false, ""},
        {QxInputEvent::eKeyRelease, {}, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QxInputEvent::getTypeName(c.type));
        first->mLog.clear();
        EXPECT_EQ(feed.send(c.type, c.points), c.expectedAnswer);
        EXPECT_EQ(feed.mLastEvent->isConsumed(), c.expectedConsumed);
        EXPECT_EQ(first->mLog.empty() ? "" : first->mLog.front(), std::string(c.expectedCall));
    }
    EXPECT_TRUE(second->mLog.empty());

    // Switching hands the next events to the new manipulator only.
    first->mLog.clear();
    set.setCurrentManipulator(1);
    feed.send(QxInputEvent::eTouchPointPress, {QxVec2f(.2f, .2f)});
    EXPECT_TRUE(first->mLog.empty());
    EXPECT_EQ(second->mLog, std::vector<std::string>{"single begin"});
}

// Touches enter the engine context in window pixels; the current manipulator sees them normalised and
// linked, then the clicks the context derives from quick taps.
TEST(InputEvent, TheEngineContextHandsEachEventToTheCurrentManipulator)
{
    ManualClock clock;
    QxEngine::QxEngineContextImpl context;
    auto* manipulator = new RecordingManipulator();
    context.getManipulatorSet().setManipulator(0, manipulator);
    context.getManipulatorSet().setCurrentManipulator(0);

    struct Touch
    {
        double at; // milliseconds after the previous touch
        QxInputEvent::Type type;
        float x, y; // pixels of the 640 x 480 window
        std::vector<std::string> expectedLog;
    };
    using T = QxInputEvent;
    const Touch touches[] = {
        {0, T::eTouchPointPress, 320, 240, {"single begin"}},
        {50, T::eTouchPointMove, 384, 240, {"move (0.6 0.5) from (0.5 0.5)"}},
        {50, T::eTouchPointRelease, 384, 240, {"single end", "move (0.6 0.5) from (0.6 0.5)"}},
        // A quick tap: the click that follows goes to the manipulator, which leaves it alone.
        {400, T::eTouchPointPress, 320, 240, {"single begin"}},
        {50, T::eTouchPointRelease, 320, 240, {"single end"}},
        // A second tap in time and place: a double click.
        {50, T::eTouchPointPress, 322, 241, {"single begin"}},
        {50, T::eTouchPointRelease, 322, 241, {"single end", "double tap (0.503125 0.502083)"}},
    };
    for (const Touch& touch : touches) {
        SCOPED_TRACE(::testing::Message() << QxInputEvent::getTypeName(touch.type) << " at " << touch.x);
        clock.advanceMilliseconds(touch.at);
        manipulator->mLog.clear();
        QxRefPtr<QxInputEvent> event(new QxInputEvent(touch.type));
        event->addTouchPoint(touch.x, touch.y);
        context.processEvent(event);
        EXPECT_EQ(manipulator->mLog, touch.expectedLog);
        EXPECT_TRUE(event->isConsumed());
    }
    EXPECT_TRUE(manipulator->getTrackedTouches().empty());

    // Update ticks reach it too; this one has nothing to do with them.
    manipulator->mLog.clear();
    context.update();
    EXPECT_TRUE(manipulator->mLog.empty());
}
