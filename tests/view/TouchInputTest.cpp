/*
 * Sends touches through a started view, and single events straight through a touch normaliser, and
 * checks the engine events that result. The table test calls the view's touch methods and compares
 * them with what a recorder inside the handler list saw. The second test looks at the redraw
 * requests the same calls cause in both render modes. The last one needs no view: it checks how
 * points turn with the screen orientation and how touch events are linked.
 */
#include "view/RecordingView.h"

#include "camera/QxEventHandlerList.h"
#include "camera/QxInputEvent.h"
#include "view/QxTouchNormalizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// What an event carried when a handler saw it: its type and its touch points.
struct Seen
{
    int type;
    std::vector<std::pair<float, float>> points;

    // The sizes are compared first, so the loop can index both lists. The tolerance absorbs float
    // rounding, as in 96 / 320 against 0.3f.
    bool operator==(const Seen& other) const
    {
        if (type != other.type || points.size() != other.points.size())
            return false;
        for (size_t i = 0; i < points.size(); ++i)
            if (std::fabs(points[i].first - other.points[i].first) > 1e-6f ||
                std::fabs(points[i].second - other.points[i].second) > 1e-6f)
                return false;
        return true;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Seen.
// Failures then show event names and points instead of raw bytes.
void PrintTo(const Seen& seen, std::ostream* out)
{
    *out << QxInputEvent::getTypeName(seen.type);
    for (const auto& point : seen.points)
        *out << " (" << point.first << ", " << point.second << ")";
}

// Records the input events right after the touch normaliser, before the pick handler and the manipulators,
// which could consume them; the engine's own update and frame events are left out.
class EventRecorder : public QxIEventHandler
{
public:
    explicit EventRecorder(QxEventHandlerList& list)
    {
        // A copy, because clear() empties the list that the loop then refills in the same order.
        std::vector<QxIEventHandler*> handlers = list.getHandlers();
        list.clear();
        for (size_t i = 0; i < handlers.size(); ++i) {
            list.add(handlers[i]);
            // The recorder becomes the third handler, behind index 1. With fewer than two handlers
            // it would not be added and would record nothing.
            if (i == 1)
                list.add(this);
        }
    }
    bool handleEvent(QxInputEvent* event) override
    {
        if (event->mType == QxInputEvent::eUpdate || event->mType == QxInputEvent::eFrame)
            return false;
        // The points are copied now, so a later change to the event does not alter the record.
        Seen seen{event->mType, {}};
        for (const QxVector<2, float>& point : event->getTouchPoints())
            seen.points.emplace_back(point[0], point[1]);
        mSeen.push_back(seen);
        mEvents.push_back(event);
        return false;
    }

    std::vector<Seen> mSeen;
    // Counted references, which keep the recorded events alive as long as the recorder.
    std::vector<QxRefPtr<QxInputEvent>> mEvents;
};

constexpr int ePress = QxInputEvent::eTouchPointPress;
constexpr int eMove = QxInputEvent::eTouchPointMove;
constexpr int eRelease = QxInputEvent::eTouchPointRelease;
constexpr int eClick = QxInputEvent::eSynthClick;

} // namespace

// The view is 320 x 240 points, so a point (x, y) normalises to (x / 320, y / 240).
TEST(TouchInput, TouchPhasesBecomeNormalisedEngineEvents)
{
    struct Case
    {
        const char* name;
        std::function<void(RecordingView&)> touch;
        // The whole sequence in order: an extra event fails the case just as a missing one does.
        std::vector<Seen> expected;
    };
    const Case cases[] = {
        {"press, move and release of one finger",
         [](RecordingView& v) {
             // The finger ends away from its start, so no click is expected after the release,
             // unlike in the tap below.
             v.touchesBegan({{80, 60}});
             v.touchesMoved({{160, 120}});
             v.touchesEnded({{160, 120}});
         },
         {{ePress, {{0.25f, 0.25f}}}, {eMove, {{0.5f, 0.5f}}}, {eRelease, {{0.5f, 0.5f}}}}},
        {"a finger that has not left its start point sends no move; a quick tap is a click",
         [](RecordingView& v) {
             v.touchesBegan({{80, 60}});
             v.touchesMoved({{80, 60}});
             v.touchesMoved({{80, 60}});
             v.touchesEnded({{80, 60}});
         },
         {{ePress, {{0.25f, 0.25f}}}, {eRelease, {{0.25f, 0.25f}}}, {eClick, {{0.25f, 0.25f}}}}},
        {"once it has moved, every move is sent, back at the start too",
         [](RecordingView& v) {
             v.touchesBegan({{80, 60}});
             // 96 / 320 = 0.3 leaves the start point at 0.25. The next move returns to it and is
             // still expected, since the finger now counts as moved.
             v.touchesMoved({{96, 60}});
             v.touchesMoved({{80, 60}});
         },
         {{ePress, {{0.25f, 0.25f}}}, {eMove, {{0.3f, 0.25f}}}, {eMove, {{0.25f, 0.25f}}}}},
        {"two fingers always move, with both points",
         [](RecordingView& v) {
             v.touchesBegan({{0, 0}, {320, 240}});
             // Neither point has changed, yet a move is expected: the start-point rule holds for a
             // single finger only.
             v.touchesMoved({{0, 0}, {320, 240}});
         },
         {{ePress, {{0.0f, 0.0f}, {1.0f, 1.0f}}}, {eMove, {{0.0f, 0.0f}, {1.0f, 1.0f}}}}},
        {"a cancelled touch is a release",
         [](RecordingView& v) {
             v.touchesBegan({{80, 60}});
             v.touchesMoved({{160, 60}});
             v.touchesCancelled({{160, 60}});
         },
         {{ePress, {{0.25f, 0.25f}}}, {eMove, {{0.5f, 0.25f}}}, {eRelease, {{0.5f, 0.25f}}}}},
        {"points outside the window are clamped to its edges",
         [](RecordingView& v) {
             // -5 becomes 0 and 245 / 240 becomes 1; 400 / 320 = 1.25 becomes 1 and -1 becomes 0.
             v.touchesBegan({{-5, 245}, {400, -1}});
         },
         {{ePress, {{0.0f, 1.0f}, {1.0f, 0.0f}}}}},
        {"one-point calls send their event and leave the single-finger rule alone",
         [](RecordingView& v) {
             v.touchesBegan({{80, 60}});
             // The drag sends a move although the point is still the start. It does not mark the
             // finger as moved, so the touchesMoved that follows sends nothing.
             v.touchesDragWithX(80, 60);
             v.touchesMoved({{80, 60}});
             v.touchesEndedWithX(160, 120);
             v.touchesBeganWithX(32, 24);
         },
         {{ePress, {{0.25f, 0.25f}}},
          {eMove, {{0.25f, 0.25f}}},
          {eRelease, {{0.5f, 0.5f}}},
          {ePress, {{0.1f, 0.1f}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingView view;
        // Starting creates the application, and the handler list is reached through the engine
        // context. Settling then runs the start-up frames before the recorder goes in.
        view.startAnimation();
        view.settle();
        EventRecorder recorder(view.getEngineContext()->getHandlerList());
        c.touch(view);
        // No tick comes in between: the events have to reach the handlers during the touch calls.
        EXPECT_EQ(recorder.mSeen, c.expected);
    }
}

TEST(TouchInput, OnDemandATouchAsksForAFrameAndContinuouslyItDoesNot)
{
    for (bool onDemand : {true, false}) {
        SCOPED_TRACE(onDemand ? "on demand" : "continuous");
        RecordingView view;
        view.setRenderOnDemand(onDemand);
        view.startAnimation();
        if (onDemand)
            view.settle();
        // Needed for the continuous case, where starting may have recorded requests; settle() has
        // already cleared them on demand.
        view.forget();
        view.touchesBegan({{10, 10}});
        view.touchesEndedWithX(10, 10);
        // One request for the press and one for the release, each asking for a further frame.
        const std::vector<bool> expected = onDemand ? std::vector<bool>{true, true} : std::vector<bool>();
        EXPECT_EQ(view.mRedrawRequests, expected);
        // On demand, the touches have to wake the link that settle() ran until it paused.
        EXPECT_FALSE(view.isPaused());
    }
}

// Each touch event refers to the one before it, which lets go of its own predecessor; other events pass
// unchanged and unlinked.
TEST(TouchInput, TheNormaliserLinksTouchEventsOnlyAndTurnsPointsWithTheScreen)
{
    struct Case
    {
        unsigned orientation;
        std::pair<float, float> expected;
    };
    // (64, 120) on a 320 x 240 window is (0.2, 0.5) before the turn.
    const Case cases[] = {{0, {0.2f, 0.5f}}, {1, {0.2f, 0.5f}}, {2, {0.5f, 0.8f}},
                          {3, {0.5f, 0.8f}}, {4, {0.5f, 0.2f}}, {5, {0.5f, 0.2f}}};
    for (const Case& c : cases) {
        // For 2 and 3 the old x comes out second as 1 - 0.2 = 0.8, for 4 and 5 second as 0.2; the
        // old y of 0.5 comes first.
        SCOPED_TRACE(c.orientation);
        QxTouchNormalizer normalizer;
        QxRefPtr<QxInputEvent> press(new QxInputEvent(QxInputEvent::eTouchPointPress));
        press->mWindowState.set(c.orientation, 320, 240);
        press->addTouchPoint(64, 120);
        EXPECT_TRUE(normalizer.handleEvent(press.get()));
        // The normaliser rewrites the points in the event itself. Wrapping them in Seen brings in
        // its tolerance and its printing.
        EXPECT_EQ((Seen{ePress, {{press->getTouchPoints()[0][0], press->getTouchPoints()[0][1]}}}),
                  (Seen{ePress, {c.expected}}));
    }

    QxTouchNormalizer normalizer;
    QxRefPtr<QxInputEvent> press(new QxInputEvent(QxInputEvent::eTouchPointPress));
    QxRefPtr<QxInputEvent> update(new QxInputEvent(QxInputEvent::eUpdate));
    QxRefPtr<QxInputEvent> move(new QxInputEvent(QxInputEvent::eTouchPointMove));
    QxRefPtr<QxInputEvent> release(new QxInputEvent(QxInputEvent::eTouchPointRelease));
    update->addTouchPoint(100, 100);
    EXPECT_TRUE(normalizer.handleEvent(press.get()));
    // The update falls between two touches to show that it neither joins nor breaks their chain.
    EXPECT_FALSE(normalizer.handleEvent(update.get()));
    EXPECT_EQ(update->getTouchPoints()[0][0], 100.0f);
    EXPECT_EQ(update->mPreviousTouchEvent, nullptr);
    EXPECT_TRUE(normalizer.handleEvent(move.get()));
    EXPECT_TRUE(normalizer.handleEvent(release.get()));
    EXPECT_EQ(release->mPreviousTouchEvent, move);
    // Handling the move linked it to the press; handling the release has to cut that link, or the
    // chain would keep every earlier touch alive.
    EXPECT_EQ(move->mPreviousTouchEvent, nullptr);
    // Only the local pointer is left: both the normaliser and the move have let go of the press.
    EXPECT_EQ(press->getRefCount(), 1);
    EXPECT_EQ(normalizer.getLastTouchEvent(), release.get());
}
