/*
 * Holds three-float Bezier keyframes, passing itself to the container template as the derived
 * type.
 */
#pragma once

#include "animation/QxTypedKeyframeContainer.h"
#include "animation/QxVec3CubicBezierKeyframe.h"

class QxVec3CubicBezierKeyframeContainer
    : public QxTypedKeyframeContainer<QxVec3CubicBezierKeyframeContainer, QxVec3CubicBezierKeyframe>
{
    QX_DECLARE_CLASS_TYPE(QxVec3CubicBezierKeyframeContainer)
};
