/*
 * Turns two camera poses and a clock time into an interpolated pose. Setting the path converts
 * both direction and up pairs to unit quaternions once; later queries map the time to a clamped
 * parameter and blend the stored ends by it. Queries change no state, so times may come in any
 * order.
 */
#include "camera/QxCameraPath.h"

#include "foundation/QxMatrix.h"

namespace {

QxQuatf normalised(const QxQuatf& q)
{
    const float scale = 1.0f / q.length();
    return QxQuatf(q.x() * scale, q.y() * scale, q.z() * scale, q.w() * scale);
}

QxVec3f mix(const QxVec3f& from, const QxVec3f& to, float s)
{
    QxVec3f result;
    for (int i = 0; i < 3; ++i)
        result[i] = s * to[i] + (1.0f - s) * from[i];
    return result;
}

} // namespace

QxQuatf QxCameraPath::orientationOf(const QxVec3f& direction, const QxVec3f& up)
{
    // The factor only places the target along the direction.
    const QxMatrix4f lookAt = QxMatrix4f::makeLookAtLH(QxVec3f(), direction * 200.0f, up);
    // Normalising comes first because the conjugate is the inverse rotation only for a unit
    // quaternion.
    return normalised(QxQuatf::fromMatrix(lookAt)).conjugate();
}

void QxCameraPath::set(const QxVec3f& startPosition, const QxVec3f& endPosition, const QxVec3f& startDirection,
                       const QxVec3f& endDirection, double startTime, double duration, const QxVec3f& startUp,
                       const QxVec3f& endUp)
{
    mStartPosition = startPosition;
    mEndPosition = endPosition;
    mStartDirection = startDirection;
    mEndDirection = endDirection;
    mStartTime = startTime;
    mDuration = duration;
    mStartOrientation = orientationOf(startDirection, startUp);
    mEndOrientation = orientationOf(endDirection, endUp);
}

double QxCameraPath::getParameter(double time) const
{
    // With start 10 and duration 4, time 11 gives 0.25 and time 15 gives 1.25, clamped to 1.
    const double p = (time - mStartTime) / mDuration;
    // Also catches the 0 / 0 of a zero duration at its start time.
    if (!(p >= 0.000001))
        return 0.0;
    return p > 1.0 ? 1.0 : p;
}

bool QxCameraPath::isFinished(double time) const
{
    // At exactly the end time the parameter is already 1, yet this is still false.
    return (time - mStartTime) / mDuration > 1.0;
}

QxVec3f QxCameraPath::getPosition(double time) const
{
    return mix(mStartPosition, mEndPosition, float(getParameter(time)));
}

QxVec3f QxCameraPath::getReversePosition(double time) const
{
    // Only the ends are swapped; the parameter still grows with time.
    return mix(mEndPosition, mStartPosition, float(getParameter(time)));
}

QxQuatf QxCameraPath::getOrientation(double time) const
{
    return normalised(mStartOrientation.slerp(float(getParameter(time)), mEndOrientation));
}

QxQuatf QxCameraPath::getReverseOrientation(double time) const
{
    return normalised(mEndOrientation.slerp(float(getParameter(time)), mStartOrientation));
}
