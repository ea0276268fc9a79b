#pragma once

#include "cameramodifiers/QxQuaternionPair.h"

// Camera modifier that sets the heading (absolute) or turns it by an angle (relative), keeping pitch and
// roll: the order-4 Euler angles (heading, pitch, roll) become (target, pitch, roll). Angles in radians.
// The target is not wrapped: a relative turn of a whole turn still reports a change.
class QxOrientationFilter : public QxEngine::QxQuaternionPair
{
public:
    QxOrientationFilter() = default;

    void setAbsolute(bool absolute) { mAbsolute = absolute; }
    bool isAbsolute() const { return mAbsolute; }
    void setAngle(float angle) { mAngle = angle; }
    float getAngle() const { return mAngle; }

    // False, and the state untouched, when the heading already is the target (within 1e-6).
    bool apply(QxCameraState& state) override;

private:
    bool mAbsolute = false;
    float mAngle = 0.0f;
};
