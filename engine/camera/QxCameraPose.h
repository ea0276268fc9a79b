#pragma once

#include "foundation/QxQuaternion.h"
#include "foundation/QxVector.h"

// The camera pose a manipulator computes during one event. A step that writes the position sets
// mPositionSet, one that writes the orientation mOrientationSet; the manipulator applies only what is set.
class QxCameraPose
{
public:
    virtual ~QxCameraPose() = default;

    bool mPositionSet = false;
    bool mOrientationSet = false;
    QxVec3f mPosition;
    QxQuatf mOrientation;
};
