/*
 * Builds an engine animation and its public handle from a descriptor, without starting it. The
 * handle, binding and animation are linked first; then come duration and loop mode, one channel
 * for each functor made, and the finish callback. The returned handle owns the binding and so
 * keeps the animation alive.
 */
#include "camera/QxAnimationDescriptor.h"

#include "animation/QxAnimationBinding.h"
#include "animation/QxAnimationCallbackRelay.h"
#include "animation/QxEngineAnimation.h"
#include "archive/QxInstanceFactory.h"
#include "camera/QxAnimation.h"
#include "camera/QxIAnimationCallback.h"
#include "functors/QxFunctor.h"
#include "functors/QxFunctorMaker.h"
#include "hosts/QxHandleHost.h"
#include "hosts/QxSceneHost.h"

namespace QxEngine {

QxRefPtr<QxAnimationDescriptor> QxAnimationDescriptor::create()
{
    return QxRefPtr<QxAnimationDescriptor>(new QxAnimationDescriptor());
}

QxAnimationDescriptor::QxAnimationDescriptor() = default;

QxAnimationDescriptor::~QxAnimationDescriptor() = default;

QxRefPtr<QxAnimation> QxInstanceFactory::instantiate(const QxConstRefPtr<QxAnimationDescriptor>& descriptor) const
{
    if (!descriptor)
        return nullptr;
    QxRefPtr<QxAnimation> handle(new QxAnimation());
    // Without an engine the binding and relay hold null, and firing the relay does nothing.
    // Without a viewer the animation gets no manager or tag map here.
    QxIEngine* engine = mEngine ? mEngine->getEngine() : nullptr;

    ::QxRefPtr<QxEngineAnimation> animation(new QxEngineAnimation());
    if (QxSceneHost* viewer = mEngine ? mEngine->getSceneHost() : nullptr) {
        animation->setAnimationManager(viewer->getAnimationManager());
        animation->setTagMap(viewer->getTagMap());
    }
    QxAnimationBinding* binding = new QxAnimationBinding(animation.get(), handle.get(), engine);
    handle->setBinding(binding);
    // Before any functor is made: makers read the duration through the handle.
    animation->setDuration(descriptor->mDuration);
    animation->setLoopMode(descriptor->mLoopMode);

    // Passed to each make call and filled as the loop goes, so what the loop records is visible
    // only to later entries. A null result is recorded too but gets no channel.
    QxFunctorMaker::MadeFunctors made;
    for (const QxFunctorDescriptorMapEntry& entry : descriptor->mFunctors) {
        if (!entry.mFunctorDescriptor)
            continue;
        const ::QxRefPtr<QxFunctor> functor =
            QxFunctorMaker::make(*entry.mFunctorDescriptor, engine, handle, made);
        made[entry.mFunctorDescriptor.get()] = functor.get();
        if (functor)
            animation->addChannel(entry.mNodeName, entry.mTargetName, functor.get());
    }

    if (descriptor->mCallback) {
        // The relay uses the callback when a run ends; the binding only keeps it available through
        // getCallback.
        animation->setRelay(new QxAnimationCallbackRelay(descriptor->mCallback, engine));
        binding->setCallback(descriptor->mCallback);
    }
    return handle;
}

} // namespace QxEngine
