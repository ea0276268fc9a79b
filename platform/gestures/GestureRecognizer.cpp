/*
 * Keeps a gesture's state and reports its changes to the registered targets. Changes go through
 * setState, which runs the actions, except in reset, which returns to ePossible silently.
 */
#include "platform/gestures/GestureRecognizer.h"

#include "platform/views/View.h"

#include <algorithm>

namespace platform {

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(const void* target, Action action)
{
    // An empty action is not stored, since setState calls the stored ones unchecked.
    if (action)
        mTargets.push_back({target, std::move(action)});
}

void GestureRecognizer::removeTarget(const void* target)
{
    std::erase_if(mTargets, [target](const Target& entry) { return entry.mTarget == target; });
}

void GestureRecognizer::setState(State state)
{
    // A repeated begin counts as a change, so targets see eBegan once per running gesture.
    if (state == State::eBegan && (mState == State::eBegan || mState == State::eChanged))
        state = State::eChanged;
    mState = state;
    if (state == State::ePossible || state == State::eFailed)
        return;
    // A copy: an action may add or remove targets.
    const std::vector<Target> targets = mTargets;
    // A target removed by an earlier action is still called in this round, because the copy holds
    // it.
    for (const Target& target : targets)
        target.mAction(*this);
}

void GestureRecognizer::setEnabled(bool enabled)
{
    if (enabled == mEnabled)
        return;
    // Stored before the cancellation, so actions already see the recognizer disabled.
    mEnabled = enabled;
    if (!enabled && (mState == State::eBegan || mState == State::eChanged))
        setState(State::eCancelled);
}

bool GestureRecognizer::hasRecognized() const
{
    // An ended gesture still counts until the state changes; a cancelled one doesn't.
    return mState == State::eBegan || mState == State::eChanged || mState == State::eEnded;
}

void GestureRecognizer::touchesBegan(const std::vector<Touch>&) {}

void GestureRecognizer::touchesMoved(const std::vector<Touch>&)
{
    // Moves are reported only while a gesture runs; they never start one here.
    if (mState == State::eBegan || mState == State::eChanged)
        setState(State::eChanged);
}

void GestureRecognizer::touchesEnded(const std::vector<Touch>&) {}

void GestureRecognizer::touchesCancelled(const std::vector<Touch>&) {}

void GestureRecognizer::reset()
{
    mState = State::ePossible;
}

} // namespace platform
