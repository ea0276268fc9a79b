#pragma once
#include "camera/QxIAnimationCallback.h"

namespace QxEngine {
class QxSpatial;
}

// Hides a layer or a building model when its fade-out or rise ends. The animation that holds the callback
// keeps it, and through it the spatial, alive until then. Main thread (the engine calls onFinish there).
class ZQRSpatialHideCallback : public QxEngine::QxIAnimationCallback
{
public:
    explicit ZQRSpatialHideCallback(QxEngine::QxRefPtr<QxEngine::QxSpatial> spatial);
    ~ZQRSpatialHideCallback() override;

    // Hides the spatial when it is visible; nothing without one.
    void onFinish(QxEngine::QxRefPtr<QxEngine::QxAnimation> animation) override;

    const QxEngine::QxRefPtr<QxEngine::QxSpatial>& getMSpatial() const { return mSpatial; }

private:
    QxEngine::QxRefPtr<QxEngine::QxSpatial> mSpatial;
};
