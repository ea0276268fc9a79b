#pragma once

#include "foundation/QxQuaternion.h"
#include "foundation/QxVector.h"

// The camera record that the manipulators pass through their chain of modifiers. A modifier that changes
// the position or the orientation sets the matching flag; nothing clears the flags but the owner.
class QxCameraState
{
public:
    virtual ~QxCameraState() = default;

    bool mPositionChanged = false;
    bool mOrientationChanged = false;
    QxVector<3, float> mPosition;
    QxQuaternion<float> mOrientation;
};
