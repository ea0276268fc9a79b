/*
 * Recognises a tap by comparing the finger's place with where it went down, in window coordinates.
 * mTracking and the ePossible state gate the later phases, so a touch that has failed or ended
 * reports nothing more until the next touchesBegan.
 */
#include "platform/gestures/TapGestureRecognizer.h"

#include "platform/views/View.h"

#include <cmath>

namespace platform {

namespace {

bool strayed(const Point& start, const std::vector<Touch>& touches)
{
    if (touches.empty())
        return false;
    const Point now = touches.front().locationInView(nullptr);
    return std::hypot(now.x - start.x, now.y - start.y) >= TapGestureRecognizer::scMaximumMovement;
}

} // namespace

Point TapGestureRecognizer::locationInView(const View* view) const
{
    return view ? view->convertPointFromView(mStart, nullptr) : mStart;
}

void TapGestureRecognizer::touchesBegan(const std::vector<Touch>& touches)
{
    reset();
    if (touches.empty())
        return;
    mTracking = true;
    mStart = touches.front().locationInView(nullptr);
}

void TapGestureRecognizer::touchesMoved(const std::vector<Touch>& touches)
{
    if (mTracking && getState() == State::ePossible && strayed(mStart, touches))
        setState(State::eFailed);
}

void TapGestureRecognizer::touchesEnded(const std::vector<Touch>& touches)
{
    // A finger that strayed and came back has already failed in touchesMoved; the place at the
    // lift is checked too, since the last stretch may come without a move.
    if (!mTracking || getState() != State::ePossible)
        return;
    setState(strayed(mStart, touches) ? State::eFailed : State::eEnded);
}

void TapGestureRecognizer::touchesCancelled(const std::vector<Touch>&)
{
    if (mTracking && getState() == State::ePossible)
        setState(State::eFailed);
}

void TapGestureRecognizer::reset()
{
    GestureRecognizer::reset();
    mTracking = false;
}

} // namespace platform
