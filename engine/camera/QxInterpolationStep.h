#pragma once

#include "camera/QxCameraPath.h"
#include "camera/QxCameraPose.h"
#include "cameramodifiers/QxCameraModifier.h"

// The path follower of the camera's interpolation manipulator: the modifier that puts the camera on its
// path at mTime. The manipulator resets mTime to 0 when it gets a new path, sets it to the update time on
// every update event and then applies the step.
//
// The path keeps look-at orientations (rows side, up and direction of their rotation); a camera pose's
// rotation has the rows right, direction and up. The step turns the one into the other, so that the camera
// looks along the path's directions.
class QxInterpolationStep : public QxCameraModifier
{
public:
    // Writes the path's position and orientation at mTime (from its end to its start when mReversed) into
    // the pose and sets both of its flags. False when that moved the pose by less than the camera can show:
    // a squared distance below 0.00001 and every quaternion component within 0.000001 of what the pose held.
    bool apply(QxCameraState& pose) override;

    // The camera pose's orientation that looks as the path's look-at orientation does.
    static QxQuatf poseOrientation(const QxQuatf& lookAt);

    QxCameraPath mPath;
    double mTime = 0.0;
    bool mReversed = false;
};
