/*
 * Links an animation handle, its engine animation and the engine, and can redirect the animation's
 * channels to the local node.
 */
#include "camera/QxAnimationBinding.h"

#include "camera/QxAnimationChannel.h"
#include "camera/QxAnimationChannels.h"
#include "camera/QxEngineAnimation.h"

QxAnimationBinding::QxAnimationBinding(QxEngineAnimation* animation, QxEngine::QxAnimation* handle,
                                       QxEngine::QxIEngine* engine)
    : mAnimation(animation), mHandle(handle), mEngine(engine)
{}

QxAnimationBinding::~QxAnimationBinding() = default;

void QxAnimationBinding::retargetToLocalNode()
{
    if (!mAnimation)
        return;
    // The channel objects themselves are renamed, so another animation sharing them, such as a
    // copy made by QxAnimationContext::clone, is redirected too.
    for (const QxRefPtr<QxAnimationChannel>& channel : mAnimation->getChannels())
        if (channel)
            channel->setNodeName(QxEngine::QxAnimationChannels::mscLocalNode);
}
