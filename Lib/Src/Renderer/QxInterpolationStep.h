#pragma once

#include "camera/QxCameraPath.h"
#include "camera/QxCameraPose.h"

// The step of the camera's interpolation manipulator: puts the camera on its path at mTime. The manipulator
// resets mTime to 0 when it gets a new path, sets it to the update time on every update event and then
// evaluates the step.
class QxInterpolationStep
{
public:
    virtual ~QxInterpolationStep() = default;

    // Writes the path's position and orientation at mTime into the pose and sets both of its flags. False
    // when that moved the pose by less than the camera can show: a squared distance below 0.00001 and every
    // quaternion component within 0.000001 of what the pose held.
    virtual bool evaluate(QxCameraPose& pose);

    QxCameraPath mPath;
    double mTime = 0.0;
};
