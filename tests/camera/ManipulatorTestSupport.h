#pragma once

#include "camera/QxIEventHandler.h"
#include "camera/QxInputEvent.h"
#include "clock/QxClock.h"
#include "manipulators/QxManipulator.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

// Drives the engine clock by hand while it lives; the wall clock comes back afterwards.
class ManualClock
{
public:
    ManualClock()
    {
        msMicroseconds = 1000000000000ull;
        QxClock::setSource(&now);
    }
    ~ManualClock() { QxClock::setSource(nullptr); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void advanceMilliseconds(double milliseconds)
    {
        msMicroseconds += static_cast<uint64_t>(milliseconds * 1000.0);
    }

private:
    static QxClock::Time now()
    {
        return QxClock::Time{static_cast<int64_t>(msMicroseconds / 1000000),
                             static_cast<int64_t>(msMicroseconds % 1000000)};
    }
    static inline uint64_t msMicroseconds = 0;
};

// Hands each event on with the time it holds, in seconds, as the engine context stamps events: the test
// moves the time between events.
class TimedHandler : public QxIEventHandler
{
public:
    explicit TimedHandler(QxIEventHandler& next, double time = 10.0) : mTime(time), mNext(next) {}
    bool handleEvent(QxInputEvent* event) override
    {
        event->mTime = mTime;
        return mNext.handleEvent(event);
    }

    double mTime;

private:
    QxIEventHandler& mNext;
};

// Sends touch events to a handler linked as the touch normaliser links them: each touch event refers to the
// touch event before it, which then lets go of its own predecessor.
class TouchFeed
{
public:
    explicit TouchFeed(QxIEventHandler& handler) : mHandler(handler) {}

    bool send(QxInputEvent::Type type, const std::vector<QxVec2f>& points = {})
    {
        QxRefPtr<QxInputEvent> event(new QxInputEvent(type));
        for (const QxVec2f& point : points)
            event->addTouchPoint(point[0], point[1]);
        if (type == QxInputEvent::eTouchPointPress || type == QxInputEvent::eTouchPointRelease ||
            type == QxInputEvent::eTouchPointMove) {
            if (mLastTouch)
                mLastTouch->mPreviousTouchEvent = nullptr;
            event->mPreviousTouchEvent = mLastTouch;
            mLastTouch = event;
        }
        mLastEvent = event;
        return mHandler.handleEvent(event.get());
    }

    QxRefPtr<QxInputEvent> mLastEvent;

private:
    QxIEventHandler& mHandler;
    QxRefPtr<QxInputEvent> mLastTouch;
};

inline std::string describe(const QxVec2f& point)
{
    std::ostringstream text;
    text << "(" << point[0] << " " << point[1] << ")";
    return text.str();
}

// Writes every gesture call into its log: "single begin", "move (x y) from (x y)",
// "multi (x y)(x y) from (x y)(x y)", "tap (x y)", "double tap (x y)", and so on.
class RecordingManipulator : public QxManipulator
{
public:
    explicit RecordingManipulator(std::string name = "recording") : mName(std::move(name)) {}

    std::string getName() const override { return mName; }
    void configure(QxEngine::QxSceneHost*) override {}
    void onSingleTouchMove(const QxVec2f& current, const QxVec2f& previous, QxInputEvent*) override
    {
        mLog.push_back("move " + describe(current) + " from " + describe(previous));
    }
    void onMultiTouchMove(const QxVec2f current[2], const QxVec2f previous[2], QxInputEvent*) override
    {
        mLog.push_back("multi " + describe(current[0]) + describe(current[1]) + " from " + describe(previous[0]) +
                       describe(previous[1]));
    }
    void onTap(QxInputEvent*, const QxVec2f& point) override { mLog.push_back("tap " + describe(point)); }
    void onDoubleTap(QxInputEvent*, const QxVec2f& point) override
    {
        mLog.push_back("double tap " + describe(point));
    }
    void onSingleTouchBegin() override { mLog.push_back("single begin"); }
    void onSingleTouchEnd() override { mLog.push_back("single end"); }
    void onMultiTouchBegin() override { mLog.push_back("multi begin"); }
    void onMultiTouchEnd() override { mLog.push_back("multi end"); }

    std::vector<std::string> mLog;

private:
    std::string mName;
};
