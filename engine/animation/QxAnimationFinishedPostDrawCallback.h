#pragma once

#include "application/QxIEnginePostDrawCallback.h"

namespace QxEngine {
class QxAnimation;
class QxIAnimationCallback;
class QxIEngine;
} // namespace QxEngine

// One finish report waiting for the end of the drawn frame: it calls the application's callback with the
// handle, then takes itself off the engine's post-draw list. Main thread only.
class QxAnimationFinishedPostDrawCallback : public QxEngine::QxIEnginePostDrawCallback
{
public:
    QxAnimationFinishedPostDrawCallback(const QxEngine::QxRefPtr<QxEngine::QxAnimation>& animation,
                                        const QxEngine::QxRefPtr<QxEngine::QxIAnimationCallback>& callback,
                                        QxEngine::QxIEngine* engine);
    QxAnimationFinishedPostDrawCallback(const QxAnimationFinishedPostDrawCallback&) = delete;
    QxAnimationFinishedPostDrawCallback& operator=(const QxAnimationFinishedPostDrawCallback&) = delete;
    ~QxAnimationFinishedPostDrawCallback() override;

    void postDraw(QxEngine::QxIEngineContext* context) override;

private:
    QxEngine::QxRefPtr<QxEngine::QxAnimation> mAnimation;
    QxEngine::QxRefPtr<QxEngine::QxIAnimationCallback> mCallback;
    QxEngine::QxIEngine* mRegisteredWith;
};
