#pragma once

#include "cameramodifiers/QxCameraModifier.h"
#include "foundation/QxQuaternion.h"

class QxCameraState;

namespace QxEngine {

// Base of the camera's orientation modifiers: turns the state's orientation into
// second * orientation * first. Subclasses replace apply() and may ignore the pair.
class QxQuaternionPair : public QxCameraModifier
{
public:
    QxQuaternionPair() = default;
    ~QxQuaternionPair() override = default;

    void setFirst(const QxQuaternion<float>& first) { mFirst = first; }
    void setSecond(const QxQuaternion<float>& second) { mSecond = second; }

    // Always reports a change, even when both quaternions are the identity.
    bool apply(QxCameraState& state) override;

protected:
    QxQuaternion<float> mFirst;
    QxQuaternion<float> mSecond;
};

} // namespace QxEngine
