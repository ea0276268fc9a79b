#include "manipulators/QxLookAtPivotHelper.h"

#include "camera/QxEulerAngleOffset.h"
#include "camera/QxOrientationFilter.h"
#include "cameramodifiers/QxCameraState.h"

#include <algorithm>
#include <cmath>

bool QxLookAtPivotHelper::apply(QxCameraState& state)
{
    if (!mPivotSet)
        return false;
    const QxVec3f offset = mPivot - state.mPosition;
    const float length = offset.length();
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    const QxVec3f d = offset / length;
    bool result = true;
    if (mLookPitch) {
        QxEulerAngleOffset pitch;
        pitch.setOffset(
            std::max(mMinPitch, std::min(mMaxPitch, std::asin(std::max(-1.0f, std::min(1.0f, d[2]))))));
        result = pitch.apply(state);
    }
    if (mLookHeading && 1.0f - std::fabs(d[2]) > 0.001f) {
        float angle = 0.0f;
        lineAngle(QxVec2f(d[0], d[1]), QxVec2f(), angle);
        // The camera looks along (sin h, cos h) horizontally at heading h: the heading that faces the
        // pivot is a quarter turn less the angle of the line to it.
        QxOrientationFilter heading;
        heading.setAbsolute(true);
        heading.setAngle(1.57079633f - angle);
        result = heading.apply(state) && result;
    }
    return result;
}
