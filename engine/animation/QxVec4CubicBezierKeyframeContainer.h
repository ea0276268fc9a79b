/*
 * Holds four-float Bezier keyframes, passing itself to the container template as the derived type.
 */
#pragma once

#include "animation/QxTypedKeyframeContainer.h"
#include "animation/QxVec4CubicBezierKeyframe.h"

class QxVec4CubicBezierKeyframeContainer
    : public QxTypedKeyframeContainer<QxVec4CubicBezierKeyframeContainer, QxVec4CubicBezierKeyframe>
{
    QX_DECLARE_CLASS_TYPE(QxVec4CubicBezierKeyframeContainer)
};
