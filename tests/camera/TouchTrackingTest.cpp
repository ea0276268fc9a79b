/*
 * Feeds scripted touch events to a RecordingManipulator and checks which gesture calls come out.
 * The manipulator keeps its own list of finger positions, and a gesture is reported from the old
 * positions to the new ones. That state carries over between events, so each script runs in order
 * on a fresh manipulator. The nearest-finger search is also checked on its own.
 */
#include "camera/ManipulatorTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Type = QxInputEvent::Type;
constexpr Type ePress = QxInputEvent::eTouchPointPress;
constexpr Type eMove = QxInputEvent::eTouchPointMove;
constexpr Type eRelease = QxInputEvent::eTouchPointRelease;
constexpr Type eCancel = QxInputEvent::eTouchCancel;
constexpr Type eDoubleClick = QxInputEvent::eSynthDoubleClick;

// One scripted event. The points are those the event itself carries: for a release the lifted
// fingers, not the ones still down, and for a cancel none.
struct Touch
{
    Type type;
    std::vector<QxVec2f> points;
};

QxVec2f p(float x, float y)
{
    return QxVec2f(x, y);
}

} // namespace

TEST(TouchTracking, TouchSequencesBecomeGestureCalls)
{
    struct Case
    {
        const char* what;
        std::vector<Touch> touches;
        std::vector<std::string> expectedLog;
        std::vector<QxVec2f> expectedTracked;
        // True when a finger was lifted while others stayed down: moves then still update the
        // tracked positions but report no gesture until the last finger is up.
        bool expectedSuppressed;
    };
    // In the double release both points are nearest to (0.8, 0.8), so they must be matched before
    // anything is removed; matching the second one afterwards would take (0.2, 0.2) away too. When
    // a move brings a new finger, no "multi begin" is logged, and the next move is measured from
    // the positions it brought, (0.25, 0.2) and (0.7, 0.7).
    const Case cases[] = {
        {"one finger: a move per move, and a last one at the release after the end",
         {{ePress, {p(.5f, .5f)}}, {eMove, {p(.6f, .5f)}}, {eMove, {p(.7f, .5f)}}, {eRelease, {p(.7f, .5f)}}},
         {"single begin", "move (0.6 0.5) from (0.5 0.5)", "move (0.7 0.5) from (0.6 0.5)", "single end",
          "move (0.7 0.5) from (0.7 0.5)"},
         {},
         false},
        {"two fingers, one lifted: the other stays still until every finger is up and a new one comes",
         {{ePress, {p(.2f, .5f)}},
          {ePress, {p(.8f, .5f)}},
          {eMove, {p(.1f, .5f), p(.9f, .5f)}},
          {eRelease, {p(.9f, .5f)}},
          {eMove, {p(.3f, .5f)}},
          {eMove, {p(.4f, .5f)}},
          {eRelease, {p(.4f, .5f)}},
          {ePress, {p(.5f, .5f)}},
          {eMove, {p(.6f, .5f)}}},
         {"single begin", "multi begin", "multi (0.1 0.5)(0.9 0.5) from (0.2 0.5)(0.8 0.5)", "multi end",
          "single end", "move (0.4 0.5) from (0.4 0.5)", "single begin", "move (0.6 0.5) from (0.5 0.5)"},
         {p(.6f, .5f)},
         false},
        {"three fingers, one lifted: the two-finger gesture ends and begins again",
         {{ePress, {p(.2f, .2f)}},
          {ePress, {p(.5f, .5f)}},
          {ePress, {p(.8f, .8f)}},
          {eRelease, {p(.8f, .8f)}},
          {eMove, {p(.1f, .2f), p(.6f, .5f)}}},
         {"single begin", "multi begin", "multi end", "multi begin"},
         {p(.1f, .2f), p(.6f, .5f)},
         true},
        {"a move carrying a new finger counts as a press of both",
         {{ePress, {p(.2f, .2f)}}, {eMove, {p(.25f, .2f), p(.7f, .7f)}}, {eMove, {p(.3f, .2f), p(.6f, .7f)}}},
         {"single begin", "multi (0.3 0.2)(0.6 0.7) from (0.25 0.2)(0.7 0.7)"},
         {p(.3f, .2f), p(.6f, .7f)},
         false},
        {"a release removes the finger nearest to it, not the first",
         {{ePress, {p(.2f, .2f)}}, {ePress, {p(.8f, .8f)}}, {eRelease, {p(.21f, .2f)}}},
         {"single begin", "multi begin", "multi end"},
         {p(.8f, .8f)},
         true},
        {"two release points nearest the same finger remove it once",
         {{ePress, {p(.2f, .2f)}}, {ePress, {p(.8f, .8f)}}, {eRelease, {p(.8f, .8f), p(.75f, .8f)}}},
         {"single begin", "multi begin", "multi end"},
         {p(.2f, .2f)},
         true},
        {"a double click leaves no finger behind",
         {{ePress, {p(.5f, .5f)}}, {eDoubleClick, {p(.5f, .5f)}}},
         {"single begin", "double tap (0.5 0.5)"},
         {},
         false},
        {"a cancel forgets every finger",
         {{ePress, {p(.2f, .2f)}}, {ePress, {p(.8f, .8f)}}, {eCancel, {}}},
         {"single begin", "multi begin", "multi end"},
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingManipulator manipulator;
        TouchFeed feed(manipulator);
        for (const Touch& touch : c.touches)
            feed.send(touch.type, touch.points);
        // The whole log is compared, so an extra or misplaced call fails as well as a missing one.
        EXPECT_EQ(manipulator.mLog, c.expectedLog);
        EXPECT_EQ(manipulator.getTrackedTouches(), c.expectedTracked);
        EXPECT_EQ(manipulator.isTouchSuppressed(), c.expectedSuppressed);
    }
}

TEST(TouchTracking, AMoveThatBringsAFingerReachesLaterHandlersAsAPress)
{
    RecordingManipulator manipulator;
    TouchFeed feed(manipulator);
    feed.send(ePress, {p(.2f, .2f)});
    EXPECT_TRUE(feed.send(eMove, {p(.2f, .2f), p(.7f, .7f)}));
    // The event went out as a move; its type is rewritten in place, so whoever reads it next sees
    // a press.
    EXPECT_EQ(feed.mLastEvent->mType, ePress);
    EXPECT_TRUE(feed.mLastEvent->isConsumed());
}

TEST(TouchTracking, NearestTouchPrefersTheLaterOfEqualDistances)
{
    struct Case
    {
        const char* what;
        std::vector<QxVec2f> points;
        QxVec2f point;
        int expected;
    };
    // In the tie both fingers are exactly 0.25 away, with no rounding in these values, so order
    // alone decides for index 1. The finger at (5, 5) is about 6.4 away, past the limit of 2.
    const Case cases[] = {
        {"no finger", {}, p(.5f, .5f), -1},
        {"the nearest", {p(.1f, .1f), p(.5f, .6f), p(.9f, .9f)}, p(.5f, .5f), 1},
        {"a tie goes to the higher index", {p(.25f, .5f), p(.75f, .5f)}, p(.5f, .5f), 1},
        {"nothing closer than 2", {p(5.0f, 5.0f)}, p(.5f, .5f), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QxManipulator::findNearestTouch(c.points, c.point), c.expected) << c.what;
}
