/*
 * Plays an animation's camera channels into a camera state. bind looks the three channels up once
 * and holds them, and apply then evaluates the animation once per update and samples each channel
 * at that one cursor, so position, orientation and field of view belong to the same instant. The
 * field of view is kept in the binding, not in the state.
 */
#include "camera/QxCameraChannelBinding.h"

#include "animation/QxAnimationChannel.h"
#include "animation/QxAnimationChannels.h"
#include "animation/QxEngineAnimation.h"
#include "cameramodifiers/QxCameraState.h"
#include "clock/QxTimeHelpers.h"
#include "functors/QxFunctor.h"

namespace {

// The channel's value at the cursor when it has one of the kinds asked for.
bool valueAt(const QxAnimationChannel* channel, float cursor, int kind, int otherKind, QxAnimationValue& value)
{
    if (!channel || !channel->getFunctor())
        return false;
    // The output is overwritten even when the kind does not match, so callers read it only after a
    // true result.
    value = channel->getFunctor()->evaluate(cursor);
    return value.mKind == kind || value.mKind == otherKind;
}

} // namespace

QxCameraChannelBinding::QxCameraChannelBinding() = default;

QxCameraChannelBinding::~QxCameraChannelBinding() = default;

void QxCameraChannelBinding::bind(QxEngineAnimation* animation)
{
    using QxEngine::QxAnimationChannels;
    mAnimation = animation;
    mPositionChannel = animation
                           ? animation->findChannel(QxAnimationChannels::mscNode, QxAnimationChannels::mscPosition)
                           : nullptr;
    mOrientationChannel =
        animation ? animation->findChannel(QxAnimationChannels::mscNode, QxAnimationChannels::mscOrientation)
                  : nullptr;
    mFovChannel = animation
                      ? animation->findChannel(QxAnimationChannels::mscNode, QxAnimationChannels::mscFieldOfView)
                      : nullptr;
}

bool QxCameraChannelBinding::apply(QxCameraState& state)
{
    // An update exactly at the start time still counts as too early.
    if (!mAnimation || !mAnimation->isPlaying() || Qx::getTimeMicroseconds() <= mAnimation->getStartTime())
        return false;
    const float cursor = mAnimation->evaluate();
    QxAnimationValue value;
    if (valueAt(mPositionChannel.get(), cursor, QxAnimationValue::eVec3, QxAnimationValue::eVec3, value)) {
        state.mPosition = value.toVec3();
        state.mPositionChanged = true;
    }
    if (valueAt(mOrientationChannel.get(), cursor, QxAnimationValue::eQuat, QxAnimationValue::eVec4, value)) {
        state.mOrientation = QxQuatf(value.mWords[0], value.mWords[1], value.mWords[2], value.mWords[3]);
        state.mOrientationChanged = true;
    }
    // On a mismatch the previous field of view stays in place.
    if (valueAt(mFovChannel.get(), cursor, QxAnimationValue::eFloat, QxAnimationValue::eFloat, value))
        mFov = value.mWords[0];
    // The result depends on which channels were found, not on what was written: a lone position
    // channel yielding a float changes nothing, yet the call returns true.
    return mPositionChannel || mOrientationChannel || mFovChannel;
}
