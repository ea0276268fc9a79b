/*
 * Turns engine clock time into an animation cursor. start() fixes the times and cursors of a run;
 * evaluate() computes a raw cursor from them, folds it into the duration as the loop mode says and
 * stores it. A negative end cursor marks an open-ended run, which evaluateOpenEnded() handles and
 * may move on to a later pass by rewriting both times. The end of a run is noticed only when
 * evaluate() is called.
 */
#include "camera/QxEngineAnimation.h"

#include "camera/QxAnimationCallbackRelay.h"
#include "camera/QxAnimationChannel.h"
#include "foundation/QxTimeHelpers.h"

#include <algorithm>
#include <cmath>

QxEngineAnimation::QxEngineAnimation() = default;

// Defined here because the header only forward-declares the channel and relay types that the
// reference pointers release.
QxEngineAnimation::~QxEngineAnimation() = default;

void QxEngineAnimation::setRelay(QxAnimationCallbackRelay* relay)
{
    mRelay = relay;
}

void QxEngineAnimation::addChannel(const std::string& nodeName, const std::string& targetName, QxFunctor* functor)
{
    mChannels.emplace_back(new QxAnimationChannel(nodeName, targetName, functor));
}

void QxEngineAnimation::addChannel(QxAnimationChannel* channel)
{
    if (channel)
        mChannels.emplace_back(channel);
}

QxAnimationChannel* QxEngineAnimation::findChannel(const std::string& nodeName,
                                                   const std::string& targetName) const
{
    for (const QxRefPtr<QxAnimationChannel>& channel : mChannels)
        if (channel->getNodeName() == nodeName && channel->getTargetName() == targetName)
            return channel.get();
    return nullptr;
}

void QxEngineAnimation::start(float delay, float startCursor, float endCursor, float playTime)
{
    const uint64_t now = Qx::getTimeMicroseconds();
    mStartTime = now + Qx::secondsToMicroseconds(std::max(0.0f, delay));
    mStartCursor = startCursor >= 0.0f ? startCursor : mCursor;
    if (endCursor < 0.0f) {
        mEndCursor = endCursor;
        if (playTime < 0.0f)
            playTime = std::max(0.0f, mDuration - mStartCursor);
    } else if (playTime < 0.0f) {
        // Start 5 and end 2 give 3 seconds of play time, in which the cursor falls from 5 to 2.
        mEndCursor = endCursor;
        playTime = std::fabs(endCursor - mStartCursor);
    } else {
        // A duration of 0 or more makes this a fixed-end run, so evaluate() ends it after the play
        // time even in a loop mode.
        mEndCursor = mDuration;
    }
    mEndTime = mStartTime + Qx::secondsToMicroseconds(playTime);
    mPlaying = true;
    mEnded = false;
}

void QxEngineAnimation::stop()
{
    mCursor = 0.0f;
    mPlaying = false;
    mEnded = false;
}

// Only flips the flags: the relay is not fired here, and the caller supplies the final cursor.
void QxEngineAnimation::endRun()
{
    mPlaying = false;
    mEnded = true;
}

float QxEngineAnimation::evaluateOpenEnded(uint64_t now)
{
    const uint64_t span = mEndTime - mStartTime;
    // A run without length must leave here, since the divisions by the span below would divide by
    // zero.
    if (mEndTime <= mStartTime) {
        if (mLoopMode == eNoLoop) {
            endRun();
            return mDuration;
        }
        return mStartCursor + Qx::microsecondsToSeconds(now - mStartTime);
    }
    if (now < mEndTime) {
        // One pass covers the whole duration over the play time, whatever the start cursor: with a start
        // cursor above 0 the cursor passes the duration before the end time and the fold takes over.
        const float fraction =
            Qx::microsecondsToSeconds(now - mStartTime) / Qx::microsecondsToSeconds(mEndTime - mStartTime);
        return mStartCursor + mDuration * fraction;
    }
    if (mLoopMode == eNoLoop) {
        endRun();
        return mDuration;
    }
    if (mLoopMode == eLoop) {
        // Skips all whole passes missed since the last evaluation: with times 0 and 2 s and now at
        // 7 s, passes is 2, the new times are 6 and 8 s, and 1 s has elapsed.
        const uint64_t passes = (now - mEndTime) / span;
        mStartTime = mEndTime + passes * span;
        mEndTime = mStartTime + span;
    } else if (now >= mEndTime + span) {
        const uint64_t passes = (now - mEndTime - span) / span + 1;
        mStartTime = mEndTime + passes * span;
        mEndTime = mStartTime + span;
    }
    return mStartCursor + Qx::microsecondsToSeconds(now - mStartTime);
}

float QxEngineAnimation::fold(float cursor)
{
    // Written as a negation so that a NaN cursor is returned here too.
    if (!(cursor > mDuration))
        return cursor;
    if (mLoopMode == eNoLoop) {
        endRun();
        return mDuration;
    }
    if (mLoopMode != eLoop && mLoopMode != ePingPong)
        return cursor;
    // A zero duration has no pass to fold into: the cursor stays at the start of the animation.
    if (mDuration <= 0.0f)
        return 0.0f;
    // With duration 4, cursor 5 gives one pass and remainder 1: repeat yields 1, while ping-pong,
    // on an odd and so backward pass, yields 3.
    const float passes = std::floor(cursor / mDuration);
    cursor -= mDuration * passes;
    if (mLoopMode == ePingPong && (static_cast<int64_t>(passes) & 1) != 0)
        cursor = mDuration - cursor;
    return cursor;
}

float QxEngineAnimation::evaluate()
{
    uint64_t now = Qx::getTimeMicroseconds();
    // Before the start time the elapsed time would wrap around.
    if (now < mStartTime)
        now = mStartTime;
    float cursor;
    if (mEndCursor < 0.0f) {
        cursor = evaluateOpenEnded(now);
    } else if (mEndTime > mStartTime && now <= mEndTime) {
        // At exactly the end time the fraction is 1 and the run still plays; the next later
        // evaluation ends it.
        const float fraction =
            Qx::microsecondsToSeconds(now - mStartTime) / Qx::microsecondsToSeconds(mEndTime - mStartTime);
        cursor = mStartCursor + (mEndCursor - mStartCursor) * fraction;
    } else {
        endRun();
        cursor = mEndCursor;
    }
    mCursor = fold(cursor);
    return mCursor;
}
