/*
 * Ties a target name on a node to the functor that drives it; the functor is held by a counted
 * reference, so setting another one releases the channel's hold on the former.
 */
#include "animation/QxAnimationChannel.h"

#include "functors/QxFunctor.h"

QxAnimationChannel::QxAnimationChannel() = default;

QxAnimationChannel::QxAnimationChannel(const std::string& nodeName, const std::string& targetName,
                                       QxFunctor* functor)
    : mNodeName(nodeName), mTargetName(targetName), mFunctor(functor)
{}

// The functor goes first, then the names.
QxAnimationChannel::~QxAnimationChannel()
{
    mFunctor = nullptr;
}

void QxAnimationChannel::setFunctor(QxFunctor* functor)
{
    mFunctor = functor;
}
