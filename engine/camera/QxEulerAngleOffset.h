#pragma once

#include "cameramodifiers/QxQuaternionPair.h"

// Camera modifier that sets the pitch: after apply() the orientation's order-4 Euler angles are
// (heading, -offset, roll), the heading and roll kept. Angles in radians.
class QxEulerAngleOffset : public QxEngine::QxQuaternionPair
{
public:
    QxEulerAngleOffset() = default;

    // Bounds of setOffset only; apply() does not consult them.
    void setMinimum(float minimum) { mMinimum = minimum; }
    void setMaximum(float maximum) { mMaximum = maximum; }
    float getMinimum() const { return mMinimum; }
    float getMaximum() const { return mMaximum; }
    // Stored when minimum <= offset <= maximum; otherwise (NaN included) the previous offset stays. Returns
    // whether it was stored.
    bool setOffset(float offset);
    float getOffset() const { return mOffset; }

    // False, and the state untouched, when the pitch is already -offset (within 1e-6).
    bool apply(QxCameraState& state) override;

private:
    float mOffset = 0.0f;
    float mMinimum = -1e10f;
    float mMaximum = 1e10f;
};
