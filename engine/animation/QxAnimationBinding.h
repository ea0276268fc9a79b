#pragma once

#include "foundation/QxRefPtr.h"
#include "foundation/QxReferenced.h"

class QxEngineAnimation;

namespace QxEngine {
class QxAnimation;
class QxIAnimationCallback;
class QxIEngine;
} // namespace QxEngine

// Ties a public animation handle to its engine animation, which it keeps alive, and registers itself as the
// animation's binding (the animation's way back to its handle). Owned by the handle; the handle and the
// engine are not counted.
class QxAnimationBinding
{
public:
    QxAnimationBinding(QxEngineAnimation* animation, QxEngine::QxAnimation* handle, QxEngine::QxIEngine* engine);
    QxAnimationBinding(const QxAnimationBinding&) = delete;
    QxAnimationBinding& operator=(const QxAnimationBinding&) = delete;
    // Leaves the animation's binding alone when a newer binding has registered since.
    virtual ~QxAnimationBinding();

    // The handle of the animation's binding (a new counted reference), or, when it has none, a new handle
    // with a new binding (no callback) on the given engine.
    static QxEngine::QxRefPtr<QxEngine::QxAnimation> getAnimation(QxEngineAnimation* animation,
                                                                  QxEngine::QxIEngine* engine);

    QxEngineAnimation* getEngineAnimation() const { return mAnimation.get(); }
    QxEngine::QxAnimation* getHandle() const { return mHandle; }
    QxEngine::QxIEngine* getEngine() const { return mEngine; }
    // The application's finish callback, set by instantiation (null otherwise).
    const QxEngine::QxRefPtr<QxEngine::QxIAnimationCallback>& getCallback() const { return mCallback; }
    void setCallback(const QxEngine::QxRefPtr<QxEngine::QxIAnimationCallback>& callback);

    // Every channel of the animation drives the local animation node ("qx_local_animation_node") instead
    // of the node it names: an animation written for a node then drives that node's local animation.
    void retargetToLocalNode();

private:
    QxRefPtr<QxEngineAnimation> mAnimation;
    QxEngine::QxAnimation* mHandle;
    QxEngine::QxRefPtr<QxEngine::QxIAnimationCallback> mCallback;
    QxEngine::QxIEngine* mEngine;
};
