/*
 * Instantiates the typed keyframe list for four-float cubic Bezier keyframes under its own class
 * type.
 */
#pragma once

#include "keyframes/QxTypedKeyframeContainer.h"
#include "keyframes/QxVec4CubicBezierKeyframe.h"

class QxVec4CubicBezierKeyframeContainer
    : public QxTypedKeyframeContainer<QxVec4CubicBezierKeyframeContainer, QxVec4CubicBezierKeyframe>
{
    QX_DECLARE_CLASS_TYPE(QxVec4CubicBezierKeyframeContainer)
};
