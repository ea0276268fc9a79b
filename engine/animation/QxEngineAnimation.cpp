#include "animation/QxEngineAnimation.h"

#include "animation/QxAnimationCallbackRelay.h"
#include "animation/QxAnimationChannel.h"
#include "animation/QxAnimationContext.h"
#include "animation/QxAnimationEndAlarm.h"
#include "animation/QxAnimationManager.h"
#include "camera/QxLoopModes.h"
#include "clock/QxTimeHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

using QxEngine::QxLoopModes;

namespace {

// Clock arithmetic that stops at the end of the clock instead of wrapping to its start.
uint64_t saturatingAdd(uint64_t a, uint64_t b)
{
    return b > std::numeric_limits<uint64_t>::max() - a ? std::numeric_limits<uint64_t>::max() : a + b;
}

// A start argument that is negative or not a number asks for the default.
bool isDefault(float argument)
{
    return !(argument >= 0.0f);
}

} // namespace

QxEngineAnimation::QxEngineAnimation() = default;

QxEngineAnimation::~QxEngineAnimation()
{
    unscheduleEndAlarm();
}

bool QxEngineAnimation::setDuration(float seconds)
{
    if (!std::isfinite(seconds) || !(seconds > 0.0f))
        return false;
    mDuration = seconds;
    return true;
}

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
    installTargets();
    const uint64_t now = Qx::getTimeMicroseconds();
    mStartTime = saturatingAdd(now, Qx::secondsToMicroseconds(std::max(0.0f, delay)));
    mStartCursor = isDefault(startCursor) ? mCursor : startCursor;
    if (isDefault(endCursor)) {
        mEndCursor = -1.0f;
        if (isDefault(playTime))
            playTime = std::max(0.0f, mDuration - mStartCursor);
    } else {
        mEndCursor = endCursor;
        if (isDefault(playTime))
            playTime = std::fabs(endCursor - mStartCursor);
    }
    mEndTime = saturatingAdd(mStartTime, Qx::secondsToMicroseconds(playTime));
    mPlaying = true;
    mEnded = false;
    unscheduleEndAlarm();
    if (mEndCursor >= 0.0f || mLoopMode == QxLoopModes::mscNoLoop) {
        mEndAlarm = new QxAnimationEndAlarm(this, mEndTime);
        if (mAnimationManager)
            mAnimationManager->addRunning(QxRefPtr<QxAlarm>(mEndAlarm.get()));
    }
}

void QxEngineAnimation::stop()
{
    uninstallTargets(false);
    mCursor = 0.0f;
    mPlaying = false;
    mEnded = false;
    unscheduleEndAlarm();
}

void QxEngineAnimation::pause()
{
    uninstallTargets(true);
    mPlaying = false;
    unscheduleEndAlarm();
}

void QxEngineAnimation::seek(float cursor)
{
    mCursor = cursor > mDuration ? mDuration : std::max(0.0f, cursor);
    const bool wasInstalled = mInstalled;
    installTargets();
    const TargetSet targets = mTargets;
    for (const Target& target : targets)
        target.first->applyAnimation(target.second, this, true);
    if (!wasInstalled)
        uninstallTargets(false);
}

void QxEngineAnimation::finish()
{
    // The relay and whatever its callback reaches may let go of this animation.
    QxRefPtr<QxEngineAnimation> keep(this);
    uninstallTargets(true);
    if (mRelay)
        QxRefPtr<QxAnimationCallbackRelay>(mRelay)->fire(this);
    mEnded = false;
    unscheduleEndAlarm();
}

// An idle alarm needs no manager: a manager that goes first leaves its alarms idle, so an animation that
// outlives the viewer does not reach it.
void QxEngineAnimation::unscheduleEndAlarm()
{
    if (mEndAlarm && mEndAlarm->isScheduled() && mAnimationManager)
        mAnimationManager->removeRunning(QxRefPtr<QxAlarm>(mEndAlarm.get()));
}

void QxEngineAnimation::addTarget(QxAnimationContext* context, const std::string& name)
{
    if (!context)
        return;
    mTargets.insert(Target(context, name));
    if (mInstalled)
        context->attachAnimation(name, this, mTagMap);
}

void QxEngineAnimation::removeTarget(QxAnimationContext* context, const std::string& name)
{
    if (!context)
        return;
    if (mInstalled)
        context->detachAnimation(name);
    mTargets.erase(Target(context, name));
}

// The contexts are called on a copy of the set: they may add or remove targets meanwhile.
void QxEngineAnimation::installTargets()
{
    if (mInstalled)
        return;
    mInstalled = true;
    const TargetSet targets = mTargets;
    for (const Target& target : targets)
        target.first->attachAnimation(target.second, this, mTagMap);
}

void QxEngineAnimation::uninstallTargets(bool applyFirst)
{
    if (!mInstalled)
        return;
    const TargetSet targets = mTargets;
    for (const Target& target : targets) {
        if (applyFirst)
            target.first->applyAnimation(target.second, this, false);
        target.first->detachAnimation(target.second);
    }
    mInstalled = false;
}

void QxEngineAnimation::endRun()
{
    mPlaying = false;
    mEnded = true;
}

float QxEngineAnimation::evaluateOpenEnded(uint64_t now)
{
    const uint64_t span = mEndTime - mStartTime;
    if (mEndTime <= mStartTime) {
        if (mLoopMode == QxLoopModes::mscNoLoop) {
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
    if (mLoopMode == QxLoopModes::mscNoLoop) {
        endRun();
        return mDuration;
    }
    if (mLoopMode == QxLoopModes::mscLoop) {
        const uint64_t passes = (now - mEndTime) / span;
        mStartTime = mEndTime + passes * span;
        mEndTime = mStartTime + span;
    } else if (now >= saturatingAdd(mEndTime, span)) {
        const uint64_t passes = (now - mEndTime - span) / span + 1;
        mStartTime = mEndTime + passes * span;
        mEndTime = mStartTime + span;
    }
    return mStartCursor + Qx::microsecondsToSeconds(now - mStartTime);
}

float QxEngineAnimation::fold(float cursor)
{
    if (!(cursor > mDuration))
        return cursor;
    if (mLoopMode == QxLoopModes::mscNoLoop) {
        endRun();
        return mDuration;
    }
    if (mLoopMode != QxLoopModes::mscLoop && mLoopMode != QxLoopModes::mscPingPong)
        return cursor;
    // A zero duration has no pass to fold into: the cursor stays at the start of the animation.
    if (mDuration <= 0.0f)
        return 0.0f;
    const float passes = std::floor(cursor / mDuration);
    cursor -= mDuration * passes;
    if (mLoopMode == QxLoopModes::mscPingPong && (static_cast<int64_t>(passes) & 1) != 0)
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
