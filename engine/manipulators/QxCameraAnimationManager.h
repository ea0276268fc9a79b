#pragma once

#include "camera/QxIAnimationManager.h"

namespace QxEngine {
class QxHandleHost;
}

// The engine's way of putting an animation on the camera: it hands the animation to the "animation"
// manipulator (slot 4 of the engine context's manipulator set) with a finish relay for the animation's
// callback. Made and kept by the public engine object. Main thread only.
class QxCameraAnimationManager : public QxEngine::QxIAnimationManager
{
public:
    static constexpr unsigned mscAnimationSlot = 4;

    // The engine object is not owned; the manipulator set is reached through it at every call.
    explicit QxCameraAnimationManager(QxEngine::QxHandleHost* engine) : mEngine(engine) {}

    // Nothing when the slot holds no animation manipulator (or the engine context is gone).
    void setCameraAnimation(const QxEngine::QxRefPtr<QxEngine::QxAnimation>& animation) override;

private:
    QxEngine::QxHandleHost* mEngine;
};
