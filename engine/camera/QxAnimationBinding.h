#pragma once

#include "foundation/QxRefPtr.h"

class QxEngineAnimation;

namespace QxEngine {
class QxAnimation;
class QxIEngine;
} // namespace QxEngine

// Ties a public animation handle to its engine animation, which it keeps alive. Owned by the handle; the
// handle and the engine are not counted.
class QxAnimationBinding
{
public:
    QxAnimationBinding(QxEngineAnimation* animation, QxEngine::QxAnimation* handle, QxEngine::QxIEngine* engine);
    QxAnimationBinding(const QxAnimationBinding&) = delete;
    QxAnimationBinding& operator=(const QxAnimationBinding&) = delete;
    virtual ~QxAnimationBinding();

    QxEngineAnimation* getEngineAnimation() const { return mAnimation.get(); }
    QxEngine::QxAnimation* getHandle() const { return mHandle; }
    QxEngine::QxIEngine* getEngine() const { return mEngine; }

    // Every channel of the animation drives the local animation node ("qx_local_animation_node") instead
    // of the node it names: an animation written for a node then drives that node's local animation.
    void retargetToLocalNode();

private:
    QxRefPtr<QxEngineAnimation> mAnimation;
    QxEngine::QxAnimation* mHandle;
    QxEngine::QxIEngine* mEngine;
};
