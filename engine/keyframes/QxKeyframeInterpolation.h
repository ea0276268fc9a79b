#pragma once

#include "animation/QxAnimationValue.h"
#include "keyframes/QxCubicBezierKeyframe.h"
#include "keyframes/QxTypedKeyframe.h"

// How keyframe containers turn their keyframes into values: the value a keyframe gives on its own (before
// the first or after the last keyframe) and the value at fraction s (0 <= s < 1) of the segment from one
// keyframe to the next. Vectors and floats interpolate linearly, quaternions along the shorter arc, cubic
// Bezier keyframes through the earlier keyframe's in and out control values.
namespace QxKeyframeInterpolation {

inline QxAnimationValue toValue(float value)
{
    return QxAnimationValue::fromFloat(value);
}
inline QxAnimationValue toValue(const QxVec2f& value)
{
    return QxAnimationValue::fromVec2(value);
}
inline QxAnimationValue toValue(const QxVec3f& value)
{
    return QxAnimationValue::fromVec3(value);
}
inline QxAnimationValue toValue(const QxVec4f& value)
{
    return QxAnimationValue::fromVec4(value);
}
inline QxAnimationValue toValue(const QxQuatf& value)
{
    return QxAnimationValue::fromQuat(value);
}

template <class T> QxAnimationValue valueOf(const QxTypedKeyframe<T>& keyframe)
{
    return toValue(keyframe.getValue());
}
// Normalised when shorter than a unit quaternion, so that a lone keyframe gives a rotation.
inline QxAnimationValue valueOf(const QxTypedKeyframe<QxQuatf>& keyframe)
{
    return toValue(keyframe.getValue().slerp(0.0f, keyframe.getValue()));
}
template <class Bezier> QxAnimationValue valueOf(const QxCubicBezierKeyframe<Bezier>& keyframe)
{
    return toValue(keyframe.getBezier().getValue());
}

// A keyframe's value as listed among a container's values: as stored (no normalising).
template <class T> QxAnimationValue listed(const QxTypedKeyframe<T>& keyframe)
{
    return toValue(keyframe.getValue());
}
template <class Bezier> QxAnimationValue listed(const QxCubicBezierKeyframe<Bezier>& keyframe)
{
    return toValue(keyframe.getBezier().getValue());
}

template <class T> QxAnimationValue between(const QxTypedKeyframe<T>& from, const QxTypedKeyframe<T>& to, float s)
{
    return toValue(from.getValue() * (1.0f - s) + to.getValue() * s);
}
inline QxAnimationValue between(const QxTypedKeyframe<QxQuatf>& from, const QxTypedKeyframe<QxQuatf>& to, float s)
{
    return toValue(from.getValue().slerp(s, to.getValue()));
}
// Both control values come from the earlier keyframe; the later one gives only its value.
template <class Bezier>
QxAnimationValue between(const QxCubicBezierKeyframe<Bezier>& from, const QxCubicBezierKeyframe<Bezier>& to,
                         float s)
{
    const Bezier& a = from.getBezier();
    if (s <= 0.0f)
        return toValue(a.getValue());
    if (s >= 1.0f)
        return toValue(to.getBezier().getValue());
    const float u = 1.0f - s;
    return toValue(a.getValue() * (u * u * u) + a.getIn() * (3.0f * s * u * u) + a.getOut() * (3.0f * s * s * u) +
                   to.getBezier().getValue() * (s * s * s));
}

} // namespace QxKeyframeInterpolation
