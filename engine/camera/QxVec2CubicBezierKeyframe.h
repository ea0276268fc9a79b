/*
 * Gives the cubic Bezier keyframe over QxVec2CubicBezier a registered class of its own.
 */
#pragma once

#include "camera/QxCubicBezierKeyframe.h"
#include "camera/QxVec2CubicBezier.h"

class QxVec2CubicBezierKeyframe : public QxCubicBezierKeyframe<QxVec2CubicBezier>
{
    QX_DECLARE_CLASS_TYPE(QxVec2CubicBezierKeyframe)
};
