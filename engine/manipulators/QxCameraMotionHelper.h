#pragma once

#include "camera/QxCameraHelper.h"

class QxCamera2;

// Pinch zoom towards the pivot: the camera's distance to the pivot times the finger spread stays what it
// was when the pinch began, so spreading the fingers to twice their distance halves the camera's. The
// camera moves along its line to the pivot. The manipulator calls start() at every two-finger step (the
// first call of a pinch takes the measure) and reset() when the pinch ends.
//
// Fingers on one spot measure nothing: a pinch that starts with them waits for a spread, and a step with
// them leaves the camera where it is; so does a camera standing on the pivot.
class QxCameraMotionHelper : public QxCameraHelper
{
public:
    // The camera whose distance and frustum the pinch measures; nothing is done without one.
    void setTarget(QxCamera2* camera) { mCamera = camera; }
    void start(const QxVec2f& a, const QxVec2f& b);
    bool isActive() const { return mActive; }
    void reset() override;

    bool apply(QxCameraState& state) override;

private:
    float mInvariant = 0.0f;
    QxCamera2* mCamera = nullptr;
    QxVec2f mFingerA, mFingerB;
    bool mActive = false;
};
