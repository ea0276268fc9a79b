#pragma once

#include "foundation/QxQuaternion.h"
#include "foundation/QxVector.h"

// A timed flight between two camera poses: the position moves linearly and the orientation turns along the
// shorter arc as the time goes from the start time to its end. Times are seconds on the caller's clock. A
// plain value; a new path is all zero (orientations the identity) and should be set before use.
class QxCameraPath
{
public:
    // The orientations are those of cameras looking along the directions with the up vectors (which should
    // not be parallel to them).
    void set(const QxVec3f& startPosition, const QxVec3f& endPosition, const QxVec3f& startDirection,
             const QxVec3f& endDirection, double startTime, double duration, const QxVec3f& startUp,
             const QxVec3f& endUp);

    // (time - start time) / duration, 0 below 0.000001 (and for a zero duration at its start) and 1 above 1.
    double getParameter(double time) const;
    // Whether the unclamped parameter is past 1.
    bool isFinished(double time) const;
    QxVec3f getPosition(double time) const;
    QxQuatf getOrientation(double time) const;
    // The same flight from the end to the start.
    QxVec3f getReversePosition(double time) const;
    QxQuatf getReverseOrientation(double time) const;

    // The orientation of a camera looking along `direction` with `up`: R(q) has the rows up x direction,
    // the perpendicular up and the direction.
    static QxQuatf orientationOf(const QxVec3f& direction, const QxVec3f& up);

    QxQuatf mStartOrientation;
    QxQuatf mEndOrientation;
    QxVec3f mStartPosition;
    QxVec3f mEndPosition;
    QxVec3f mStartDirection;
    QxVec3f mEndDirection;
    double mStartTime = 0.0;
    double mDuration = 0.0;
};
