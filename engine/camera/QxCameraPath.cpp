#include "camera/QxCameraPath.h"

#include "foundation/QxMatrix.h"

#include <cmath>

namespace {

QxQuatf normalized(const QxQuatf& q)
{
    const float length = q.length();
    return QxQuatf(q.x() / length, q.y() / length, q.z() / length, q.w() / length);
}

QxVec3f blend(double parameter, const QxVec3f& to, const QxVec3f& from)
{
    const float p = static_cast<float>(parameter);
    QxVec3f result;
    for (int i = 0; i < 3; ++i)
        result[i] = p * to[i] + (1.0f - p) * from[i];
    return result;
}

} // namespace

QxQuatf QxCameraPath::orientationOf(const QxVec3f& direction, const QxVec3f& up)
{
    // The factor only scales the target; the look-at depends on the direction alone. Read row-major, the
    // look-at's rotation block has the columns side, up and direction.
    const QxMatrix4f lookAt = QxMatrix4f::makeLookAtLH(QxVec3f(), direction * 200.0f, up);
    return normalized(QxQuatf::fromMatrix(lookAt)).conjugate();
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
    // A zero duration would divide to infinity or, at the start itself, to not-a-number.
    if (!(mDuration > 0.0))
        return time >= mStartTime ? 1.0 : 0.0;
    const double p = (time - mStartTime) / mDuration;
    if (p < 0.000001)
        return 0.0;
    if (p > 1.0)
        return 1.0;
    return p;
}

bool QxCameraPath::isFinished(double time) const
{
    if (!(mDuration > 0.0))
        return time > mStartTime;
    return (time - mStartTime) / mDuration > 1.0;
}

QxVec3f QxCameraPath::getPosition(double time) const
{
    return blend(getParameter(time), mEndPosition, mStartPosition);
}

QxVec3f QxCameraPath::getReversePosition(double time) const
{
    return blend(getParameter(time), mStartPosition, mEndPosition);
}

QxQuatf QxCameraPath::getOrientation(double time) const
{
    return normalized(mStartOrientation.slerp(static_cast<float>(getParameter(time)), mEndOrientation));
}

QxQuatf QxCameraPath::getReverseOrientation(double time) const
{
    return normalized(mEndOrientation.slerp(static_cast<float>(getParameter(time)), mStartOrientation));
}
