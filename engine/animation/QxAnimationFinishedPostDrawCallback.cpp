/*
 * Makes a finish report a one-shot: the first postDraw calls the callback and then unregisters
 * this object, so no later frame reports the same run again.
 */
#include "animation/QxAnimationFinishedPostDrawCallback.h"

#include "application/QxIEngine.h"
#include "camera/QxAnimation.h"
#include "camera/QxIAnimationCallback.h"

QxAnimationFinishedPostDrawCallback::QxAnimationFinishedPostDrawCallback(
    const QxEngine::QxRefPtr<QxEngine::QxAnimation>& animation,
    const QxEngine::QxRefPtr<QxEngine::QxIAnimationCallback>& callback, QxEngine::QxIEngine* engine)
    : mAnimation(animation), mCallback(callback), mRegisteredWith(engine)
{}

QxAnimationFinishedPostDrawCallback::~QxAnimationFinishedPostDrawCallback() = default;

void QxAnimationFinishedPostDrawCallback::postDraw(QxEngine::QxIEngineContext*)
{
    // Held across the call: taking ourselves off the list may drop the engine's reference.
    QxEngine::QxRefPtr<QxEngine::QxIEnginePostDrawCallback> self(this);
    // A null callback skips the report, but the entry still leaves the list below.
    if (mCallback)
        mCallback->onFinish(mAnimation);
    // The engine is held uncounted and must outlive this entry.
    if (mRegisteredWith)
        mRegisteredWith->removePostDrawCallback(self);
}
