#pragma once

#include "foundation/QxRefCounted.h"
#include "foundation/QxReferenced.h"

class QxEngineAnimation;

namespace QxEngine {
class QxIAnimationCallback;
class QxIEngine;
} // namespace QxEngine

// The engine side of an application's finish callback: an engine animation fires it when a run ends, and
// it defers the callback to after the next drawn frame (a post-draw callback of the engine). The animation
// manipulator keeps one of its own for the animation on the camera. Main thread only.
class QxAnimationCallbackRelay : public QxRefCounted
{
public:
    QxAnimationCallbackRelay(const QxEngine::QxRefPtr<QxEngine::QxIAnimationCallback>& callback,
                             QxEngine::QxIEngine* engine);
    QxAnimationCallbackRelay(const QxAnimationCallbackRelay&) = delete;
    QxAnimationCallbackRelay& operator=(const QxAnimationCallbackRelay&) = delete;
    ~QxAnimationCallbackRelay() override;

    // Registers a post-draw callback that calls onFinish with the animation's handle (created when the
    // animation has none). Nothing without a callback or an engine.
    virtual void fire(QxEngineAnimation* animation);

    const QxEngine::QxRefPtr<QxEngine::QxIAnimationCallback>& getCallback() const { return mCallback; }
    QxEngine::QxIEngine* getEngine() const { return mEngine; }

private:
    QxEngine::QxRefPtr<QxEngine::QxIAnimationCallback> mCallback;
    QxEngine::QxIEngine* mEngine;
};
