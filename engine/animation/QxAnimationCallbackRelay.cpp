/*
 * Turns the end of an engine animation's run into a post-draw callback on the public engine.
 * Firing finds or makes the animation's handle and passes it on with the application's callback
 * and the engine.
 */
#include "animation/QxAnimationCallbackRelay.h"

#include "animation/QxAnimationBinding.h"
#include "animation/QxAnimationFinishedPostDrawCallback.h"
#include "application/QxIEngine.h"
#include "camera/QxAnimation.h"
#include "camera/QxIAnimationCallback.h"

QxAnimationCallbackRelay::QxAnimationCallbackRelay(
    const QxEngine::QxRefPtr<QxEngine::QxIAnimationCallback>& callback, QxEngine::QxIEngine* engine)
    : mCallback(callback), mEngine(engine)
{}

QxAnimationCallbackRelay::~QxAnimationCallbackRelay() = default;

void QxAnimationCallbackRelay::fire(QxEngineAnimation* animation)
{
    if (!mCallback || !mEngine || !animation)
        return;
    QxEngine::QxRefPtr<QxEngine::QxAnimation> handle = QxAnimationBinding::getAnimation(animation, mEngine);
    if (!handle)
        return;
    // Each firing registers a new object, so two finished runs make two registrations.
    mEngine->addPostDrawCallback(QxEngine::QxRefPtr<QxEngine::QxIEnginePostDrawCallback>(
        new QxAnimationFinishedPostDrawCallback(handle, mCallback, mEngine)));
}
