/*
 * Instantiates the typed keyframe list for two-float cubic Bezier keyframes under its own class
 * type.
 */
#pragma once

#include "keyframes/QxTypedKeyframeContainer.h"
#include "keyframes/QxVec2CubicBezierKeyframe.h"

class QxVec2CubicBezierKeyframeContainer
    : public QxTypedKeyframeContainer<QxVec2CubicBezierKeyframeContainer, QxVec2CubicBezierKeyframe>
{
    QX_DECLARE_CLASS_TYPE(QxVec2CubicBezierKeyframeContainer)
};
