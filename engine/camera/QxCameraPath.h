#pragma once

#include "foundation/QxQuaternion.h"
#include "foundation/QxVector.h"

// A timed transition between two camera poses, evaluated with increasing times (seconds, on the caller's
// clock) until isFinished(); the reverse getters run it backwards. A plain value: copying copies it all.
class QxCameraPath
{
public:
    QxCameraPath() = default;

    // Each orientation is built from a viewing direction and an up vector: for a unit up perpendicular to
    // the direction, its rotation matrix has the rows up x direction, up and direction. An up parallel to
    // the direction gives no meaningful orientation.
    void set(const QxVec3f& startPosition, const QxVec3f& endPosition, const QxVec3f& startDirection,
             const QxVec3f& endDirection, double startTime, double duration, const QxVec3f& startUp,
             const QxVec3f& endUp);

    // 0 until the start (and for the first millionth of the duration), then the elapsed fraction, 1 from
    // the end on. A path whose duration is not positive jumps: 0 before its start, 1 from its start on.
    double getParameter(double time) const;
    // After the end time, not at it. A path whose duration is not positive is finished after its start.
    bool isFinished(double time) const;

    QxVec3f getPosition(double time) const;
    QxVec3f getReversePosition(double time) const;
    // Normalised.
    QxQuatf getOrientation(double time) const;
    QxQuatf getReverseOrientation(double time) const;

    const QxQuatf& getStartOrientation() const { return mStartOrientation; }
    const QxQuatf& getEndOrientation() const { return mEndOrientation; }
    const QxVec3f& getStartPosition() const { return mStartPosition; }
    const QxVec3f& getEndPosition() const { return mEndPosition; }
    const QxVec3f& getStartDirection() const { return mStartDirection; }
    const QxVec3f& getEndDirection() const { return mEndDirection; }
    double getStartTime() const { return mStartTime; }
    double getDuration() const { return mDuration; }

    // The orientation set() derives from a direction and an up vector.
    static QxQuatf orientationOf(const QxVec3f& direction, const QxVec3f& up);

private:
    QxQuatf mStartOrientation;
    QxQuatf mEndOrientation;
    QxVec3f mStartPosition;
    QxVec3f mEndPosition;
    QxVec3f mStartDirection;
    QxVec3f mEndDirection;
    double mStartTime = 0.0;
    double mDuration = 0.0;
};
