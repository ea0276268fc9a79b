/*
 * Links a public animation handle and an engine animation in both directions. The constructor
 * registers the binding with the animation, which lets getAnimation return the handle that already
 * exists instead of making a second one. The destructor withdraws that registration if it is still
 * its own.
 */
#include "animation/QxAnimationBinding.h"

#include "animation/QxAnimationChannel.h"
#include "animation/QxAnimationChannels.h"
#include "animation/QxEngineAnimation.h"
#include "camera/QxAnimation.h"
#include "camera/QxIAnimationCallback.h"

QxAnimationBinding::QxAnimationBinding(QxEngineAnimation* animation, QxEngine::QxAnimation* handle,
                                       QxEngine::QxIEngine* engine)
    : mAnimation(animation), mHandle(handle), mEngine(engine)
{
    if (mAnimation)
        mAnimation->setBinding(this);
}

QxAnimationBinding::~QxAnimationBinding()
{
    mCallback = nullptr;
    if (mAnimation && mAnimation->getBinding() == this)
        mAnimation->setBinding(nullptr);
}

void QxAnimationBinding::setCallback(const QxEngine::QxRefPtr<QxEngine::QxIAnimationCallback>& callback)
{
    mCallback = callback;
}

QxEngine::QxRefPtr<QxEngine::QxAnimation> QxAnimationBinding::getAnimation(QxEngineAnimation* animation,
                                                                           QxEngine::QxIEngine* engine)
{
    if (!animation)
        return QxEngine::QxRefPtr<QxEngine::QxAnimation>();
    if (QxAnimationBinding* binding = animation->getBinding())
        return QxEngine::QxRefPtr<QxEngine::QxAnimation>(binding->getHandle());
    // The binding points back to its handle uncounted, so the returned reference is what keeps a
    // new handle alive. When the last reference goes, the handle deletes its binding, and a later
    // call makes a new pair.
    QxEngine::QxRefPtr<QxEngine::QxAnimation> handle(new QxEngine::QxAnimation());
    handle->setBinding(new QxAnimationBinding(animation, handle.get(), engine));
    return handle;
}

void QxAnimationBinding::retargetToLocalNode()
{
    if (!mAnimation)
        return;
    // The channels are renamed in place, so copies of the animation that share them are retargeted
    // as well.
    for (const QxRefPtr<QxAnimationChannel>& channel : mAnimation->getChannels())
        if (channel)
            channel->setNodeName(QxEngine::QxAnimationChannels::mscLocalNode);
}
