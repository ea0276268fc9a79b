/*
 * Holds two-float Bezier keyframes, passing itself to the container template as the derived type.
 */
#pragma once

#include "animation/QxTypedKeyframeContainer.h"
#include "animation/QxVec2CubicBezierKeyframe.h"

class QxVec2CubicBezierKeyframeContainer
    : public QxTypedKeyframeContainer<QxVec2CubicBezierKeyframeContainer, QxVec2CubicBezierKeyframe>
{
    QX_DECLARE_CLASS_TYPE(QxVec2CubicBezierKeyframeContainer)
};
