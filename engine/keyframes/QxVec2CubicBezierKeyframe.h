/*
 * Instantiates the cubic Bezier keyframe template for two-float curves as a class type.
 */
#pragma once

#include "keyframes/QxCubicBezierKeyframe.h"
#include "keyframes/QxVec2CubicBezier.h"

class QxVec2CubicBezierKeyframe : public QxCubicBezierKeyframe<QxVec2CubicBezier>
{
    QX_DECLARE_CLASS_TYPE(QxVec2CubicBezierKeyframe)
};
