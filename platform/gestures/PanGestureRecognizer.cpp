/*
 * Turns the touch phases of one finger into a drag with translation, velocity and location. A
 * phase first records the finger's place in window coordinates through addSample and then calls
 * setState, so the actions read values that include the newest touch. mTracking is on from
 * touchesBegan until reset; while it is off the later phases are ignored. Places are converted to
 * a view's coordinates when asked for.
 */
#include "platform/gestures/PanGestureRecognizer.h"

#include "platform/views/View.h"

#include <chrono>
#include <cmath>

namespace platform {

namespace {

Point toView(const Point& windowPoint, const View* view)
{
    return view ? view->convertPointFromView(windowPoint, nullptr) : windowPoint;
}

Point toWindow(const Point& viewPoint, const View* view)
{
    return view ? view->convertPointToView(viewPoint, nullptr) : viewPoint;
}

Point difference(const Point& a, const Point& b)
{
    return {a.x - b.x, a.y - b.y};
}

} // namespace

Point PanGestureRecognizer::translationInView(const View* view) const
{
    if (!mTracking)
        return {};
    return difference(toView(mCurrent, view), toView(mStart, view));
}

// Moves the start and leaves the finger's place alone: with the finger at x 130 in the view, a
// translation of 20 puts the start at 110, and translationInView then gives 130 - 110 = 20.
void PanGestureRecognizer::setTranslation(const Point& translation, const View* view)
{
    if (!mTracking)
        return;
    const Point current = toView(mCurrent, view);
    mStart = toWindow({current.x - translation.x, current.y - translation.y}, view);
}

Point PanGestureRecognizer::velocityInView(const View* view) const
{
    if (mSamples.size() < 2)
        return {};
    const Sample& first = mSamples.front();
    const Sample& last = mSamples.back();
    const double seconds = std::chrono::duration<double>(last.mTime - first.mTime).count();
    if (seconds <= 0.0)
        return {};
    const Point travel = difference(toView(last.mLocation, view), toView(first.mLocation, view));
    return {travel.x / seconds, travel.y / seconds};
}

Point PanGestureRecognizer::locationInView(const View* view) const
{
    return toView(mCurrent, view);
}

void PanGestureRecognizer::addSample(const std::vector<Touch>& touches)
{
    if (touches.empty())
        return;
    mCurrent = touches.front().locationInView(nullptr);
    const RunLoop::Clock::time_point now = RunLoop::now();
    mSamples.push_back({now, mCurrent});
    // The newest sample older than the window stays as the base, so a finger that rested before a last
    // move still has a speed over the time it took.
    const RunLoop::Clock::time_point cutoff = now - scVelocityWindow;
    // With samples at 0, 40, 120 and 150 ms the cutoff is 50: the one at 0 goes and the one at 40
    // stays as the base.
    while (mSamples.size() > 2 && mSamples[1].mTime <= cutoff)
        mSamples.pop_front();
    // A finger that rested the whole window before lifting or moving has no speed left.
    if (mSamples.size() == 2 && mSamples.front().mTime <= cutoff && mSamples.front().mLocation.x == mCurrent.x &&
        mSamples.front().mLocation.y == mCurrent.y)
        mSamples.pop_front();
}

bool PanGestureRecognizer::isUnderWay() const
{
    return getState() == State::eBegan || getState() == State::eChanged;
}

void PanGestureRecognizer::touchesBegan(const std::vector<Touch>& touches)
{
    // Drops the samples of the former touch, which would spread the speed over both; it also
    // clears mTracking, so it has to come before the next line.
    reset();
    mTracking = true;
    addSample(touches);
    mStart = mCurrent;
}

void PanGestureRecognizer::touchesMoved(const std::vector<Touch>& touches)
{
    if (!mTracking || getState() == State::eFailed || getState() == State::eCancelled)
        return;
    addSample(touches);
    if (isUnderWay()) {
        setState(State::eChanged);
        return;
    }
    // A move of 6 across and 8 down is exactly 10 and begins the drag. mStart stays put, so the
    // first translation already holds those points.
    const Point travel = difference(mCurrent, mStart);
    if (std::hypot(travel.x, travel.y) >= scMinimumDistance)
        setState(State::eBegan);
}

void PanGestureRecognizer::touchesEnded(const std::vector<Touch>& touches)
{
    if (!mTracking)
        return;
    addSample(touches);
    setState(isUnderWay() ? State::eEnded : State::eFailed);
}

void PanGestureRecognizer::touchesCancelled(const std::vector<Touch>& touches)
{
    if (!mTracking)
        return;
    addSample(touches);
    setState(isUnderWay() ? State::eCancelled : State::eFailed);
}

void PanGestureRecognizer::reset()
{
    GestureRecognizer::reset();
    // mCurrent is kept, so locationInView still answers after a reset while the translation reads
    // zero.
    mTracking = false;
    mSamples.clear();
}

} // namespace platform
